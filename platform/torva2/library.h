// The engine library's life in the process: attached when the program
// starts, as a DLL would be, detached when it ends. Attaching registers the
// library's window classes.
#pragma once

namespace layer::torva2 {

class Library {
public:
    Library();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

}  // namespace layer::torva2
