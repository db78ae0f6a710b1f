// The string table.
#include "resources/resources.h"

#include "resources/resource_ids.h"

// Some texts are also data in the settings file. ParsePictureEntry matches a stored effect name
// against rows 301 to 305, so renaming one turns saved entries into kEffectNone, and a comma in it
// would cut it short. Offsets pair rows: 218 + 2 is PIANO.WAV, 223 + 2 its name. The interval
// labels fill 210 to 217, so a ninth would collide with the first sample file. Rows are not sorted
// by id: 230 stands before 229.
extern const layer::StringResource kPetalStrings[] = {
    {kStrFileFilter,
     "Bitmap Files(*.BMP)|*.bmp|DIB Files(*.DIB)|*.DIB|RLE Files(*.RLE)|*.RLE|"
     "Photo Files(*.JPG;*.JPEG;*.PNG;*.WEBP;*.HEIC;*.HEIF;*.AVIF)|*.jpg;*.jpeg;*.png;*.webp;*.heic;*.heif;*.avif|"
     "All Files(*.*)|*.*|"},
    {kKeyPictureCount, "総数"},
    {kKeyBlackTransition, "切替色が黒"},
    {kKeyInterval, "待ち時間"},
    {kKeyAutoMode, "おまかせモード"},
    {kKeyMusicIndex, "ＢＧＭセレクト"},
    {kKeyVolume, "音量"},
    {kKeyRandomOrder, "ランダム表示"},
    {kStrIntervalLabel, "10秒"},
    {kStrIntervalLabel + 1, "15秒"},
    {kStrIntervalLabel + 2, "30秒"},
    {kStrIntervalLabel + 3, "1分"},
    {kStrIntervalLabel + 4, "2分"},
    {kStrIntervalLabel + 5, "3分"},
    {kStrIntervalLabel + 6, "4分"},
    {kStrIntervalLabel + 7, "5分"},
    {kStrSampleMusicFile, "STRING1.WAV"},
    {kStrSampleMusicFile + 1, "STRING2.WAV"},
    {kStrSampleMusicFile + 2, "PIANO.WAV"},
    {kStrSampleMusicFile + 3, "SYNTH.WAV"},
    {kStrNoMusic, "(なし)"},
    {kStrSampleMusicName, "ストリングＡ"},
    {kStrSampleMusicName + 1, "ストリングＢ"},
    {kStrSampleMusicName + 2, "ピアノ"},
    {kStrSampleMusicName + 3, "シンセサイザー"},
    {kKeyMusicCount, "曲数"},
    {kKeyMusicEntry, "曲"},
    {kKeyPhotoFit, "写真表示"},
    {kStrNotSaved, "設定を保存できませんでした。\nファイル %s に書き込めません。"},
    {kStrBlindWipe, "ブラインドワイプ"},
    {kStrWinkWipe, "ウィンクワイプ"},
    {kStrStaircaseWipe, "階段状ワイプ"},
    {kStrScroll, "スクロール"},
    {kStrStandard, "スタンダード"},
    {kStrSectionName, "Screen Saver.ペタリナ"},
};
// Taken from the array itself, so it stays right when rows are added or removed.
extern const size_t kPetalStringCount = sizeof kPetalStrings / sizeof kPetalStrings[0];
