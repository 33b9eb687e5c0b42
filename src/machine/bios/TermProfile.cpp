/*
 * Works out what a terminal can show and send, and stores it as strings ready to be written.
 * TerminalProfile takes TERM and the result of LocaleCodeset and keeps the one profile
 * LoadTermProfile makes of them. LoadTermProfile replaces the struct's xterm-like defaults with
 * terminfo answers, or keeps them for an unknown type, then derives the SGR parameters.
 * BuildGlyphs comes last, because it reads the charset, codeset and smacs decided before it.
 * terminfo works through the library's global cur_term, which LoadTermProfile saves and restores
 * around its queries.
 */
#include "machine/bios/TermProfile.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "machine/Cp437.h"

namespace machine {

namespace {

// PC colour numbers (blue = 1, red = 4) to ANSI colour numbers (red = 1, blue = 4).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The nearest ASCII character of each code-page-437 byte: 00h..1Fh, then 7Fh..FFh.
constexpr std::string_view kAsciiLow = " oo*****#o#mfdd*><|!PS_|^v><L-^v";
constexpr std::string_view kAsciiHigh =
    "^"                                  // 7F house
    "CueaaaaceeeiiiAA"                   // 80
    "EaAooouuyOUcLYPf"                   // 90
    "aiounNao?--%%!<>"                   // A0
    "###|++++++|+++++"                   // B0 shades, lines
    "++++-++++++++=++"                   // C0
    "+++++++++++#_||-"                   // D0 blocks
    "aBGpSsutFOOd8fen"                   // E0 Greek and mathematics
    "=+><()/~o..vn2# ";                  // F0
// One entry for 7Fh plus eight rows of 16 makes 129, so each index AsciiOfCp437 can compute lies
// inside its table.
static_assert(kAsciiLow.size() == 32 && kAsciiHigh.size() == 129);

// The line-drawing character (as in the terminal's acsc) for code-page-437
// frames, shades, arrows and symbols; double lines become single ones.
char AcsOf(std::uint8_t ch) {
  // The result is only a key into the terminal's acsc map, not the byte to send; 0 means there is
  // no line-drawing equivalent.
  switch (ch) {
    case 0xC4: case 0xCD: return 'q';
    case 0xB3: case 0xBA: return 'x';
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return 'l';
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return 'k';
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return 'm';
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return 'j';
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return 't';
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return 'u';
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return 'w';
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return 'v';
    case 0xC5: case 0xCE: case 0xD8: case 0xD7: return 'n';
    case 0xB1: case 0xB2: return 'a';  // checker board
    case 0xB0: return 'h';             // board of squares (else the checker board)
    case 0xDB: return '0';             // solid block
    case 0x18: case 0x1E: return '-';  // arrows up
    case 0x19: case 0x1F: return '.';  // arrows down
    case 0x1A: case 0x10: return '+';  // arrows right
    case 0x1B: case 0x11: return ',';  // arrows left
    case 0x04: case 0xFE: return '`';  // diamond
    case 0x07: case 0xF9: case 0xFA: return '~';  // bullet
    case 0xF8: return 'f';             // degree
    case 0xF1: return 'g';             // plus/minus
    case 0xF3: return 'y';             // less or equal
    case 0xF2: return 'z';             // greater or equal
    case 0xE3: return '{';             // pi
    case 0x9C: return '}';             // pound
    default: return 0;
  }
}

// Drops terminfo padding ("$<5>"), which only slow hardware needed.
std::string StripPadding(std::string s) {
  // The search resumes at the erased position, so paddings that follow each other directly are
  // both removed. An unclosed "$<" ends the loop and stays in the text.
  for (std::size_t at = s.find("$<"); at != std::string::npos; at = s.find("$<", at)) {
    const std::size_t end = s.find('>', at);
    if (end == std::string::npos) break;
    s.erase(at, end + 1 - at);
  }
  return s;
}

// "ESC [ params m" gives params; anything else gives "".
std::string SgrParams(const std::string& seq) {
  // Four bytes is the shortest form with a parameter, so a bare ESC [ m gives "" too.
  if (seq.size() < 4 || seq.compare(0, 2, "\x1b[") != 0 || seq.back() != 'm') return {};
  // Two bytes go at the front and one at the end: ESC [ 3 1 m has five bytes, and substr(2, 2)
  // leaves "31".
  std::string p = seq.substr(2, seq.size() - 3);
  // Two sequences in one string have an "m" or ESC in the middle and are refused here, since they
  // could not be joined into a shared sequence.
  if (p.empty() || !std::all_of(p.begin(), p.end(), [](char c) { return (c >= '0' && c <= '9') || c == ';'; }))
    return {};
  return p;
}

// Ignores case, hyphens and underscores, so "utf8", "UTF-8" and "utf_8" all match.
bool IsUtf8Name(std::string_view cs) {
  std::string n;
  for (char c : cs)
    if (c != '-' && c != '_') n += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return n == "UTF8";
}

// An empty name counts as ASCII, which limits the glyphs to 7 bits when the character set is not
// known.
bool IsAsciiName(std::string_view cs) {
  return cs.empty() || cs == "ANSI_X3.4-1968" || cs == "ASCII" || cs == "US-ASCII" || cs == "646";
}

// The byte of `codeset` for a Unicode character, 0 when it has none (or only
// a control byte).
std::uint8_t EightBitOf(iconv_t cd, char32_t u) {
  std::string in;
  AppendUtf8(in, u);
  char outBuf[8];
  char* ip = in.data();
  std::size_t il = in.size();
  char* op = outBuf;
  std::size_t ol = sizeof outBuf;
  // The descriptor is shared by the whole glyph loop; this call resets any conversion state left
  // by the previous character.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return 0;
  if (op - outBuf != 1) return 0;
  const auto b = static_cast<std::uint8_t>(outBuf[0]);
  // Bytes 80h..9Fh are control codes in the ISO 8859 sets. 7-bit results are refused as well,
  // which leaves those characters to the line-drawing set or the ASCII table.
  return b >= 0xA0 ? b : 0;
}

void BuildGlyphs(TTermProfile& p, const std::string& acsc) {
  if (p.charset == TCharset::Utf8) {
    for (int i = 0; i < 256; ++i) {
      std::string& g = p.glyph[static_cast<std::size_t>(i)];
      g.clear();
      AppendUtf8(g, Cp437ToUnicode(static_cast<std::uint8_t>(i)));
    }
    // Replaces what the loop stored for byte 0, so that it is written as a blank.
    p.glyph[0] = " ";
    return;
  }
  // A zero entry means the terminal lacks that character. Without smacs the map stays empty and
  // the line-drawing step below finds nothing; an unpaired last character of acsc is ignored.
  std::array<char, 128> acsMap{};  // line-drawing character -> what the terminal wants
  if (!p.smacs.empty())
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2)
      if (static_cast<unsigned char>(acsc[i]) < 128) acsMap[static_cast<unsigned char>(acsc[i])] = acsc[i + 1];
  // The -1 is iconv_open's own failure value, so a 7-bit terminal and a set iconv does not know
  // both skip the conversion step.
  iconv_t cd = p.charset == TCharset::EightBit ? iconv_open(p.codeset.c_str(), "UTF-8") : reinterpret_cast<iconv_t>(-1);
  const bool haveIconv = cd != reinterpret_cast<iconv_t>(-1);
  for (int i = 0; i < 256; ++i) {
    const auto ch = static_cast<std::uint8_t>(i);
    std::string& g = p.glyph[ch];
    p.acs[ch] = false;
    if (ch >= 0x20 && ch < 0x7F) {
      g.assign(1, static_cast<char>(ch));
      continue;
    }
    // The terminal's own character set is tried first because its bytes need no switch into smacs.
    if (haveIconv) {
      if (const std::uint8_t b = EightBitOf(cd, Cp437ToUnicode(ch))) {
        g.assign(1, static_cast<char>(b));
        continue;
      }
    }
    char a = AcsOf(ch);
    if (a == 'h' && acsMap['h'] == 0) a = 'a';
    // With an acsc holding "qq", C4h becomes "q" with acs set. The writer must put such a glyph
    // between smacs and rmacs, or a plain letter appears.
    if (a != 0 && acsMap[static_cast<unsigned char>(a)] != 0) {
      g.assign(1, acsMap[static_cast<unsigned char>(a)]);
      p.acs[ch] = true;
      continue;
    }
    g.assign(1, AsciiOfCp437(ch));
  }
  if (haveIconv) iconv_close(cd);
}

}  // namespace

// Bytes from 7Fh up index the second table from its start: 80h takes entry 1, "C".
char AsciiOfCp437(std::uint8_t ch) {
  if (ch < 0x20) return kAsciiLow[ch];
  if (ch < 0x7F) return static_cast<char>(ch);
  return kAsciiHigh[static_cast<std::size_t>(ch - 0x7F)];
}

std::string LocaleCodeset() {
  // The empty name selects the environment's locale in a separate object. The codeset is copied
  // into a string before freelocale, as nl_langinfo_l's text may not outlive the locale.
  if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    std::string cs = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
    return cs;
  }
  // The named locale is not installed here: its name still tells the set.
  const char* name = nullptr;
  // This is the POSIX order of precedence; a variable set to an empty string counts as unset.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != 0) {
      name = v;
      break;
    }
  }
  if (name == nullptr) return "ANSI_X3.4-1968";
  std::string_view n(name);
  const std::size_t dot = n.find('.');
  if (dot == std::string_view::npos) return "ANSI_X3.4-1968";
  std::string_view cs = n.substr(dot + 1);
  // For "de_DE.utf8@euro" this cuts "utf8@euro" to "utf8", which is returned as "UTF-8". Without
  // an "@", find gives npos and the whole rest is kept.
  cs = cs.substr(0, cs.find('@'));
  return IsUtf8Name(cs) ? std::string("UTF-8") : std::string(cs);
}

const TTermProfile& TerminalProfile() {
  // Initialised on the first call, so later changes to TERM or the locale variables have no
  // effect. An unset or empty TERM is passed as null and gets the xterm fallback.
  static const TTermProfile profile = [] {
    const char* term = std::getenv("TERM");
    return LoadTermProfile(term != nullptr && *term != 0 ? term : nullptr, LocaleCodeset());
  }();
  return profile;
}

}  // namespace machine

// ===========================================================================
// terminfo (its header defines many lower-case macros, so it comes last)
// ===========================================================================
#include <term.h>

namespace machine {
namespace {

// Needs a terminal selected by setupterm. Null (absent) and -1 (not a string capability) both
// become "", so callers need test only for empty.
std::string Cap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return StripPadding(s);
}

std::string CapWith(const std::string& cap, int n) {
  if (cap.empty()) return {};
  // tiparm's result lies in a buffer that later calls reuse, hence the copy.
  const char* s = tiparm(cap.c_str(), n);
  return s != nullptr ? std::string(s) : std::string();
}

// tigetflag gives -1 for a name that is not a boolean capability, so a test for non-zero would be
// wrong.
bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

}  // namespace

TTermProfile LoadTermProfile(const char* term, const std::string& codeset) {
  TTermProfile p;
  p.term = term != nullptr ? term : "";
  p.codeset = codeset;
  p.charset = IsUtf8Name(codeset) ? TCharset::Utf8 : IsAsciiName(codeset) ? TCharset::Ascii : TCharset::EightBit;
  int err = 0;
  // setupterm replaces this global, so the caller's terminal is remembered for the end of the
  // branch.
  TERMINAL* saved = cur_term;
  std::string acsc;
  // With an err pointer, setupterm reports failure through its result; with null it would print a
  // message and exit the process.
  if (term != nullptr && setupterm(const_cast<char*>(term), -1, &err) == 0) {
    p.found = true;
    p.smcup = Cap("smcup");
    p.rmcup = Cap("rmcup");
    p.smkx = Cap("smkx");
    p.rmkx = Cap("rmkx");
    p.civis = Cap("civis");
    p.cnorm = Cap("cnorm");
    p.smam = Cap("smam");
    p.rmam = Cap("rmam");
    p.clear = Cap("clear");
    p.cup = !Cap("cup").empty();
    // Compares the unexpanded capability text, so hpa and vpa are true only for exactly these ANSI
    // forms.
    p.hpa = Cap("hpa") == "\x1b[%i%p1%dG";
    p.vpa = Cap("vpa") == "\x1b[%i%p1%dd";
    p.setCursorShape = Cap("Ss");
    p.resetCursorShape = Cap("Se");
    p.cursorBlock = CapWith(p.setCursorShape, 1);
    p.cursorUnderline = CapWith(p.setCursorShape, 3);
    p.rep = !Cap("rep").empty();
    p.bce = Flag("bce");
    p.xenl = Flag("xenl");
    p.mouse = !Cap("kmous").empty();
    p.meta = Flag("km");
    p.smacs = Cap("smacs");
    p.rmacs = Cap("rmacs");
    p.enacs = Cap("enacs");
    acsc = Cap("acsc");
    // Without rmacs there is no way back to normal text; clearing smacs makes BuildGlyphs do
    // without line drawing.
    if (p.rmacs.empty()) p.smacs.clear();

    p.sgr0 = Cap("sgr0");
    p.bold = Cap("bold");
    p.underline = Cap("smul");
    p.reverse = Cap("rev");
    // rfind with position 0 is a prefix test, so a reset followed by further bytes still counts.
    const bool sgr0Plain = p.sgr0.rfind("\x1b[m", 0) == 0 || p.sgr0.rfind("\x1b[0m", 0) == 0;
    p.ansiAttributes = sgr0Plain && p.bold == "\x1b[1m" && p.underline == "\x1b[4m" && p.reverse == "\x1b[7m";

    const int colors = tigetnum(const_cast<char*>("colors"));
    const std::string setaf = Cap("setaf"), setab = Cap("setab");
    const std::string setf = Cap("setf"), setb = Cap("setb");
    const bool ansiOrder = !setaf.empty() && !setab.empty();
    // Both members of a pair are required, and setaf/setab win over setf/setb when a terminal has
    // both pairs.
    if (colors >= 8 && (ansiOrder || (!setf.empty() && !setb.empty()))) {
      p.colours = colors >= 16 ? 16 : 8;
      p.brightBackground = p.colours >= 16;
      for (int n = 0; n < 16; ++n) {
        const int base = ansiOrder ? kAnsiOfPc[n & 7] : (n & 7);  // setf/setb count in PC order
        // PC blue, n = 1, is index 4 for setaf but 1 for setf. Bright blue, n = 9, is 12 with 16
        // colours; with 8 it falls back to 4, the same as dark blue.
        const int fgIdx = base + (n >= 8 && p.colours >= 16 ? 8 : 0);
        p.fg[static_cast<std::size_t>(n)] = CapWith(ansiOrder ? setaf : setf, fgIdx);
        p.bg[static_cast<std::size_t>(n)] = CapWith(ansiOrder ? setab : setb, fgIdx);
      }
    } else {
      p.colours = 0;
    }
    p.ecmaResets = p.colours >= 8 && p.ansiAttributes;

    static const std::pair<const char*, std::uint16_t> names[] = {
        {"kf1", 0x3B00},  {"kf2", 0x3C00},  {"kf3", 0x3D00},   {"kf4", 0x3E00},  {"kf5", 0x3F00},
        {"kf6", 0x4000},  {"kf7", 0x4100},  {"kf8", 0x4200},   {"kf9", 0x4300},  {"kf10", 0x4400},
        {"kf11", 0x8500}, {"kf12", 0x8600}, {"kcuu1", 0x4800}, {"kcud1", 0x5000}, {"kcub1", 0x4B00},
        {"kcuf1", 0x4D00}, {"khome", 0x4700}, {"kend", 0x4F00}, {"kich1", 0x5200}, {"kdch1", 0x5300},
        {"kpp", 0x4900},  {"knp", 0x5100},  {"kcbt", 0x0F00},  {"kent", 0x000D},  {"kb2", 0x4C00},
    };
    int functionKeys = 0;
    for (const auto& [name, code] : names) {
      std::string s = Cap(name);
      // Shorter strings and those without ESC are left out, as they could be mistaken for ordinary
      // characters or control keys.
      if (s.size() >= 2 && s[0] == '\x1b') {
        // Only kf1..kf10 have codes in this range, so a count of 10 means all of them have usable
        // sequences.
        if (code >= 0x3B00 && code <= 0x4400) ++functionKeys;
        p.keys.emplace_back(std::move(s), code);
      }
    }
    p.functionKeys = functionKeys == 10;
    static const std::pair<const char*, std::uint16_t> shifted[] = {
        {"kLFT", 0x4B00}, {"kRIT", 0x4D00}, {"kHOM", 0x4700}, {"kEND", 0x4F00}, {"kDC", 0x5300}, {"kIC", 0x5200},
    };
    for (const auto& [name, code] : shifted) {
      std::string s = Cap(name);
      if (s.size() >= 2 && s[0] == '\x1b') p.shiftedKeys.emplace_back(std::move(s), code);
    }
    // The entry loaded here is freed before the caller's is put back; the profile holds copies of
    // its strings.
    del_curterm(cur_term);
    set_curterm(saved);
  } else {
    // Unknown terminal type: what xterm does, with its line-drawing set.
    p.smacs = "\x1b(0";
    p.rmacs = "\x1b(B";
    // Each pair maps a character to itself. There is none for "h" or "0", so shade B0h uses "a"
    // and, with a 7-bit set, block DBh ends as "#".
    acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
    for (int n = 0; n < 16; ++n) {
      const int a = kAnsiOfPc[n & 7];
      // PC blue, n = 1, gives 30 + 4 = 34, and bright blue, n = 9, gives 90 + 4 = 94.
      p.fg[static_cast<std::size_t>(n)] = "\x1b[" + std::to_string((n < 8 ? 30 : 90) + a) + "m";
      p.bg[static_cast<std::size_t>(n)] = "\x1b[" + std::to_string((n < 8 ? 40 : 100) + a) + "m";
    }
  }
  for (std::size_t n = 0; n < 16; ++n) {
    p.sgrFg[n] = SgrParams(p.fg[n]);
    p.sgrBg[n] = SgrParams(p.bg[n]);
  }
  // All or nothing: one colour that is not plain SGR empties both arrays, so a writer does not
  // meet a mixture of usable and missing parameters.
  if (std::any_of(p.sgrFg.begin(), p.sgrFg.end(), [](const std::string& s) { return s.empty(); }) ||
      std::any_of(p.sgrBg.begin(), p.sgrBg.end(), [](const std::string& s) { return s.empty(); })) {
    for (auto& s : p.sgrFg) s.clear();
    for (auto& s : p.sgrBg) s.clear();
  }
  BuildGlyphs(p, acsc);
  return p;
}

}  // namespace machine
