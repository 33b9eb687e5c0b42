/*
 * Builds the small modal windows around file selection and runs them on the desktop. The Make
 * functions only construct a dialog and hand over its ownership; the Show functions and
 * AskFilePassword build one, run it through RunOnDesktop and destroy it on return. Help windows
 * are described as data, a THelpLayout with blocks of text rows, which BuildHelp turns into views.
 * All positions are character cells relative to the dialog, so a text and the coordinates around
 * it have to be changed together.
 */
#include "files/FilePrompts.h"

#include <vector>

#include "toolkit/Controls.h"
#include "toolkit/Program.h"
#include "ui/MessageBox.h"
#include "ui/ModeInputLine.h"

namespace files {

using toolkit::TRect;

// Cuts after the last backslash, so C:\TMP\A.TXT gives A.TXT. A name without a backslash comes
// back whole, including a drive prefix as in C:A.TXT, and one that ends in a backslash gives an
// empty string.
std::string BareFileName(std::string_view fileName) {
  auto cut = fileName.find_last_of('\\');
  return std::string(cut == std::string_view::npos ? fileName : fileName.substr(cut + 1));
}

namespace {

// The right edge is exclusive: a row from column 2 to 48 has room for 46 characters.
void AddRow(toolkit::TDialog& d, int col, int row, int right, std::string_view text) {
  d.Add(std::make_unique<toolkit::TStaticText>(TRect(col, row, right, row + 1), text));
}

// Without an application or desktop the answer is cmCancel, so callers handle that case like a
// user who backs out. The dialog stays owned by the caller, which can still read its controls
// afterwards.
toolkit::TCommand RunOnDesktop(toolkit::TDialog& d) {
  auto* app = toolkit::TProgram::application;
  if (app == nullptr || app->desktop == nullptr) return toolkit::cmCancel;
  return app->desktop->ExecView(d);
}

}  // namespace

// The prompt imitates the way a password is appended to a file name. Row 3 shows the bare name
// from column 2 and a semicolon behind it, and the input line begins right after that, at the
// name's length plus 3. For A.TXT the name takes columns 2 to 6, the semicolon column 7 and the
// input columns 8 to 17. The pointer stored in *input belongs to the returned dialog and dies with
// it.
std::unique_ptr<toolkit::TDialog> MakePasswordDialog(std::string_view fileName, std::string_view ownerText,
                                                     ui::TModeInputLine** input) {
  const std::string n = BareFileName(fileName);
  const int l = static_cast<int>(n.size());
  auto d = std::make_unique<toolkit::TDialog>(TRect(0, 0, 60, 19), "Password for " + n);
  d->options |= toolkit::ofCentered;
  d->Add(std::make_unique<toolkit::TLabel>(TRect(l + 3, 2, 58, 3), "Enter ;~P~assword", nullptr));
  AddRow(*d, 2, 3, 58, n + ";");
  d->Add(std::make_unique<toolkit::TButton>(TRect(2, 5, 12, 7), "O~K~", toolkit::cmOK, toolkit::bfDefault));
  auto* line = d->Add(std::make_unique<ui::TModeInputLine>(TRect(l + 3, 3, l + 13, 4), 255, ui::imPassword));
  static constexpr std::string_view kRows[] = {
      "This file is password protected. In most applications",
      "it is possible to access the file by adding the pass-",
      "word to the filename with a ; delimiter. Here you can",
      "enter the password or an empty string, if you are sure",
      "that the application program will not need it (\x18).",
      "If you are just going to enter a parameter for a .BAT",
      "then face with the fact that Tmp cannot handle it! The",
      "Tmp will split it into %n %n+1.   Sorry...",
  };
  // The eight text rows fill rows 7 to 14. Another row would reach the blank row 15, and two more
  // would collide with the file name on row 16.
  int row = 7;
  for (std::string_view r : kRows) AddRow(*d, 2, row++, 58, r);
  AddRow(*d, 2, 16, 58, fileName);
  AddRow(*d, 2, 17, 58, ownerText);
  // Selected after all the views are in, so that typing goes to the password line and not to the
  // OK button.
  line->Select();
  if (input != nullptr) *input = line;
  return d;
}

// The password is emptied first, so Cancel and an OK with an empty line both end in false. The
// typed text has to be copied while the dialog exists, because the line is one of its views.
bool AskFilePassword(std::string_view fileName, machine::Str255& password, const mdos::TSecurityRecord& sec) {
  password = "";
  ui::TModeInputLine* line = nullptr;
  auto d = MakePasswordDialog(fileName, mdos::OwnerText(sec), &line);
  line->SetText("");
  if (RunOnDesktop(*d) == toolkit::cmOK) password = line->Text();
  return !password.empty();
}

// A physical letter of 0 leaves out the middle part. Drive A alone reads "disk A: on a remote
// terminal?", while A with B reads "disk A: in drive B: on a remote terminal?". The colon after
// each letter comes from the text that follows it.
std::string RemovableQuestionText(char drive, char physical) {
  std::string t = "Sure to select the removable disk ";
  t += drive;
  if (physical != 0) {
    t += ": in drive ";
    t += physical;
  }
  t += ": on a remote terminal?";
  return t;
}

// Callers in the file dialog go on only with cmYes; every other command counts as a refusal.
toolkit::TCommand ConfirmRemovable(char drive, char physical) {
  return ui::MessageBox(RemovableQuestionText(drive, physical),
                        ui::mfConfirmation | ui::mfYesButton | ui::mfCancelButton);
}

namespace {

// A run of text rows that share a left column and follow each other downward from firstRow.
struct THelpBlock {
  int col;
  int firstRow;
  std::vector<std::string> rows;
};

// The layouts below fill this struct by position in nested braces, so reordering or inserting a
// field means changing each of them. The right edge applies to all blocks of a window, whatever
// their left column.
struct THelpLayout {
  std::string title;
  TRect bounds;
  std::string button;
  TRect buttonBounds;
  int right;
  std::vector<THelpBlock> blocks;
};

// Gives each string of a block its own one-row view. Nothing checks for overlap between blocks or
// with the button, so the layout has to keep them apart. The OK button is selected at the end and
// is also the default button.
std::unique_ptr<toolkit::TDialog> BuildHelp(const THelpLayout& h) {
  auto d = std::make_unique<toolkit::TDialog>(h.bounds, h.title);
  for (const THelpBlock& b : h.blocks) {
    int row = b.firstRow;
    for (const std::string& text : b.rows) AddRow(*d, b.col, row++, h.right, text);
  }
  auto* ok = d->Add(std::make_unique<toolkit::TButton>(h.buttonBounds, h.button, toolkit::cmOK, toolkit::bfDefault));
  ok->Select();
  return d;
}

// These six rows fill rows 1 to 6 of two windows, and their last sentence continues in the block
// that each window starts at row 7. A change in the number of rows or in the ending affects both.
const std::vector<std::string> kAtListIntro = {
    "Multiuser DOS permits the @filespec in many",
    "places where a filename can be specified. The",
    "@file must contain a list of files to be ope-",
    "rated on, eg. Xcopied, moved, Xdel erased,",
    "password or Xattrib protected etc.",
    "ZELK2 helps you to generate such a list file",
};

// The windows share one scheme. Six wide rows stand on rows 1 to 6, three short rows start at
// column 18 on rows 7 to 9 to leave space for the button at the left, and the rest runs at full
// width from row 10. The text ends directly above the bottom border: the tag window is 19 rows
// high and its eight last rows cover 10 to 17. An unknown kind gets the same window as hkViewFile.
THelpLayout FileHelpLayout(std::uint8_t kind) {
  const TRect kButton1(1, 8, 15, 10);
  const TRect kButton2(2, 8, 15, 10);
  switch (kind) {
    case hkTagFiles:
      return {"Marking Files for @ application", TRect(1, 1, 51, 20), "O~K~", kButton2, 48,
              {{2, 1, kAtListIntro},
               {18, 7, {"with this dialogue window.", "In the List window you can", "select any file and tag it"}},
               {2, 10,
                {"with + or unTag it with -. When you finish", "the dialogue with OK ([Alt][K] or [Enter]),",
                 "ZELK2 will write the list to the file and", "then return to this dialogue where you can",
                 "continue in another subdir. Finally press", "Cancel ([Esc]) only without tagged files.",
                 "NOTE: If you select another subdir at OK,", "   previous taggings are lost."}}}};
    case hkListFileName:
      return {"Create @LISTFILE for @ application", TRect(0, 4, 50, 18), "O~K~", kButton2, 48,
              {{2, 1, kAtListIntro},
               {18, 7, {"with this dialogue window.", "Here you specify the name", "of the listfile. If you"}},
               {2, 10,
                {"select an existing listfile, you will be", "asked later, whether you want to append or",
                 "overwrite."}}}};
    case hkProgramFile:
      return {"Select program file", TRect(0, 4, 50, 18), "O~K~", kButton2, 48,
              {{2, 1,
                {"ZELK2 is primarily intended to help invoking", ".BAT commands. Several programs indeed need",
                 "no special setup and cleanup, so .BAT files", "are not necessary. Here you can select a pro-",
                 "gram file immediately. The .C__ filespec is", "unique to ZELK2, it selects .CMD, .COM, and"}},
               {18, 7, {".EXE files as a wildcard.", "Later ZELK2 will request", "parameters, i.e. additional"}},
               {2, 10,
                {"input to the command, like /x switches or data", "or filenames to work upon. Probably ZELK2 will",
                 "ask you to enter a password."}}}};
    case hkFileParameter:
      return {"Filename for parameter", TRect(1, 1, 51, 19), "O~K~", kButton2, 48,
              {{2, 1,
                {"At this place the application .BAT, that you", "invoked, expects a filename. You can select",
                 "one of the existing files or enter a new file-", "name.    Selecting an existing file:",
                 "in the input line you can specify either a", "wildcard (*.*...) or another subdir to seek."}},
               {18, 7, {"In the List field you can", "select one of the files.", "Some programs can deal"}},
               {2, 10,
                {"with an @filename list of files.", "The EMPTY button, if visible, simply",
                 "specifies NO filename to the application ", "program. Probably ZELK2 will ask you later",
                 "for a password, if the selected file is", "protected.", "The Wild* key = OK with *.?-Names."}}}};
    default:
      return {"How to select a file", TRect(0, 1, 50, 21), "O~K~", kButton1, 48,
              {{2, 1,
                {"In this window you can select a file for dis-", "play on screen. Of course it shall be a text-",
                 "file, like .TXT, .ASM, .PAS, .C, .BAK etc. \xB1\xB1",
                 "\x10" + std::string(18, '\xB1') + " The following explanations",
                 "are valid for the other file selection appli-", "cations too, as for .BAT parameter entry etc:"}},
               {18, 7, {"In the [Alt]Name-field you can", "simply enter a filename with", "d: disk, \\path\\ subdir and"}},
               {2, 10,
                {"filename.ext. \xB0 As filename.ext you can enter", "a *.??? wildcard as well. \xB0 But you can enter",
                 "\xB0\xB0 a PATH-WILDCARD too, eg.: C:\\*\\FIL*.DOC to",
                 "\xB0\xB0\xB0 search from root or  *\\FIL*.DOC to search",
                 "\xB0\xB0\xB0\xB0 from the work directory. '*\\' forces the",
                 "\xB0\xB0\xB0 path - search procedure. The file-bearing",
                 std::string(9, '\xB0') + " subdirs are found in the \x19 history.",
                 "\xB2\xB2\xB2 Sort: *.*/D date, /S size, {/O owner}. \xB2\xB2\xB2",
                 std::string(7, '\xB2') + " {Filter: *.*/U /G user, group}. " + std::string(6, '\xB2')}}}};
  }
}

}  // namespace

std::unique_ptr<toolkit::TDialog> MakeFileHelp(std::uint8_t helpKind) { return BuildHelp(FileHelpLayout(helpKind)); }

std::unique_ptr<toolkit::TDialog> MakeAppendHelp() {
  return BuildHelp(
      {"APPEND Considerations", TRect(1, 1, 56, 19), "ok \xFB", TRect(1, 8, 15, 10), 54,
       {{2, 1,
         {"You specified a file, which is not found in the", "selected subdirectory, but is found in an APPEND",
          "subdirectory. You shall note the following: It is", "not a clean method to use APPEND, since there are",
          "drawbacks and traps for application programs with", "files. They actually do not \"know\" the correct"}},
        {17, 7,
         {"subdirectory of the file. You will", "be asked LATER if you want to switch",
          "to the new subdir and use the exis-"}},
        {2, 10,
         {"ting file. Else you must be aware, that the appli-", "cation program eventually could open the existing",
          "file unintendedly, instead of creating a new file.", "It is strongly suggested to avoid the APPEND me-",
          "thod whenever possible, to prevent confusion!"}}}});
}

std::unique_ptr<toolkit::TDialog> MakeWorkDirHelp() {
  // The first block has only four rows here, and the two rows added below close the gap before the
  // block at row 7. The sentence runs through all three pieces, so they have to be edited as one
  // text.
  auto d = BuildHelp(
      {"Change work Directory", TRect(0, 3, 57, 23), "O~K~", TRect(1, 8, 15, 10), 55,
       {{2, 1,
         {"The work (or default) directory is the subdirectory,",
          "where \"you are switched to\". Whenever you specify a",
          "filename, Multiuser DOS will first search for the", "file in the work directory, except you named another"}},
        {18, 7,
         {"disks is specified as the work disk.", "If you override the work disk, spe-",
          "cifying a d: disk name in front of"}},
        {2, 10,
         {"the filename, Multiuser DOS will use the particular", "work dir of the disk. When you select a subdirectory",
          "in this dialogue, the following will be done:", "     1) set the WORK DIR for the particular disk.",
          "     2) set the selected disk as WORK DISK.", "Avoid selecting diskette drives if possible.",
          "On SECURITY systems: Password protected: *"}},
        {8, 17, {"Another user/group: \x04  except Superuser 00.", "User/Group access restriction: \xC4\xB6"}}}});
  // Rows 5 and 6 of the first block; row 5 runs one column further.
  d->Add(std::make_unique<toolkit::TStaticText>(TRect(2, 5, 56, 6), "subdir explicitly in front of the filename. Multiuser"));
  d->Add(std::make_unique<toolkit::TStaticText>(TRect(2, 6, 55, 7), "DOS maintains workdirs for each disk, but one of the"));
  return d;
}

void ShowFileHelp(std::uint8_t helpKind) {
  auto d = MakeFileHelp(helpKind);
  RunOnDesktop(*d);
}

void ShowAppendHelp() {
  auto d = MakeAppendHelp();
  RunOnDesktop(*d);
}

void ShowWorkDirHelp() {
  auto d = MakeWorkDirHelp();
  RunOnDesktop(*d);
}

}  // namespace files
