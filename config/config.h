// The configuration dialogs.
#pragma once

#include <iterator>

#include "platform/win16.h"

// The main configuration dialog (template 2003).
BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The music combo box: filled at the opening, read at OK.
WORD FillMusicCombo(HWND dialog);
WORD GetMusicChoice(HWND dialog);
// Runs the picture list dialog over the owner: 1 when it ended with a
// non-zero result, or when it could not be shown; else 0.
WORD OpenPictureListDialog(HWND owner);

// The picture list dialog (template 160).
BOOL VTCOMBINEPICTRIALDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Dragging a row of the picture list to another place: the subclass of its list box.
LRESULT VTDRAGLISTSUBPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
// The move-to dialog (template 170); lParam of WM_INITDIALOG refers to the position.
BOOL VTORDERREPLACEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The drive list (the add-pictures dialog's drive box).
constexpr WORD kDriveNone = 0;  // no such drive: never in the table
constexpr WORD kDriveRemovable = 2;
constexpr WORD kDriveFixed = 3;    // a fixed disk that is not a RAM disk
constexpr WORD kDriveNetwork = 4;  // a network drive that is not a CD-ROM
constexpr WORD kDriveCdRom = 5;
constexpr WORD kDriveRamDisk = 6;

struct DriveRecord {
    WORD kind;
    BYTE letter;     // "A" to "Z"
    char label[32];  // only for a fixed disk with a label
};

// The drives that exist, in letter order, in a locked block written to
// *table when there is at least one; returns how many. The caller releases
// the table with FreeDriveTable.
WORD BuildDriveTable(DriveRecord** table);
void FreeDriveTable(DriveRecord* table);
WORD ClassifyDrive(char letter);
WORD IsRamDisk(char letter);
WORD IsCdRomDrive(char letter);
// drive 0 is A:. 0 when the drive's label was copied into the 32-byte
// buffer, 1 otherwise.
WORD ReadVolumeLabel(int drive, LPSTR label);

// The add-pictures dialog (template 180): the file type box's pattern into a
// 64-byte buffer (1 when no type is chosen), and the selected files as new
// entries at OK (1 when there was nothing to collect).
struct AddPicturesResult;
WORD GetTypePattern(HWND dialog, LPSTR pattern);
// The file types of the type box, in its order: a name, and between its
// parentheses the pattern of the files it lists; a type may list several
// patterns, parted by semicolons. The last type lists every file, the others
// the pictures.
constexpr int kFileTypeBytes = 64;
inline constexpr char kFileTypes[][kFileTypeBytes] = {
    "Bitmap Files(*.BMP)", "DIB Files(*.DIB)",
    "RLE Files(*.RLE)",    "Photo Files(*.JPG;*.JPEG;*.PNG;*.WEBP;*.HEIC;*.HEIF;*.AVIF)",
    "All Files(*.*)",
};
constexpr int kPictureFileTypes = static_cast<int>(std::size(kFileTypes)) - 1;
// The pattern of a type's name, the text between its parentheses, into a
// buffer of size bytes.
void CopyTypePattern(LPCSTR typeName, LPSTR pattern, int size);
WORD CollectSelectedPictures(HWND dialog, AddPicturesResult* result);
