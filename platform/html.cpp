/*
 * Escapes and encodes text for the pages the web controls write, and formats colour, span,
 * alignment and bold/italic/underline fragments of HTML attributes and tags. Each function builds
 * a new string from its input, byte by byte or through a small switch, and writes every two-digit
 * code with the shared upper-case Hex table; none keeps state.
 */
#include "platform/html.h"

#include "base/format.h"
#include "base/text.h"
#include "platform/charset.h"

namespace quin {

namespace {
const char Hex[] = "0123456789ABCDEF";

}  // namespace

// Makes text fit in a quoted script string that itself sits in an HTML attribute. Backslash, line
// feed, carriage return and tab get their short escapes. Quotes and <, > and & become \xNN, so
// they can close neither the string nor the attribute, as do other bytes below 0x20 and 0x7F.
// Example: a"b becomes a\x22b.
std::string JsEscape(std::string_view Text) {
  std::string R;
  R.reserve(Text.size() + 16);
  for (char C : Text) {
    unsigned char B = static_cast<unsigned char>(C);
    switch (C) {
      case '\\':
        R += "\\\\";
        break;
      case '\n':
        R += "\\n";
        break;
      case '\r':
        R += "\\r";
        break;
      case '\t':
        R += "\\t";
        break;
      case '\'':
      case '"':
      case '<':
      case '>':
      case '&':
        R += "\\x";
        R += Hex[B >> 4];
        R += Hex[B & 0xF];
        break;
      default:
        if (B < 0x20 || B == 0x7F) {
          R += "\\x";
          R += Hex[B >> 4];
          R += Hex[B & 0xF];
        } else {
          R += C;
        }
    }
  }
  return ToPageText(R, true);
}

// Keeps only A-Z, a-z, 0-9 and - _ . ~; every other byte, each byte of a multi-byte character
// included, becomes %XX, so "a b/c" gives "a%20b%2Fc".
std::string UrlEncode(std::string_view Text) {
  std::string R;
  for (char C : Text) {
    unsigned char B = static_cast<unsigned char>(C);
    if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' ||
        C == '_' || C == '.' || C == '~') {
      R += C;
    } else {
      R += '%';
      R += Hex[B >> 4];
      R += Hex[B & 0xF];
    }
  }
  return R;
}

// A % followed by two hex digits becomes that byte; a % followed by anything else stays as it is,
// so "%zz" is kept. A + becomes a blank only when PlusIsBlank, as in form fields.
std::string UrlDecode(std::string_view Text, bool PlusIsBlank) {
  std::string R;
  R.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    char C = Text[I];
    if (C == '%' && I + 2 < Text.size()) {
      int H = HexDigitValue(Text[I + 1]), L = HexDigitValue(Text[I + 2]);
      if (H >= 0 && L >= 0) {
        R += static_cast<char>(H * 16 + L);
        I += 2;
        continue;
      }
    }
    R += (C == '+' && PlusIsBlank) ? ' ' : C;
  }
  return R;
}

// ---- Colours, spans, alignment and style tags

std::string FormatHtmlColor(TColor Color) {
  TColor C = ColorToRGB(Color);
  // TColor keeps red in the low byte and blue in the third, so 0x0000FF gives "#FF0000".
  int R = C & 0xFF, G = (C >> 8) & 0xFF, B = (C >> 16) & 0xFF;
  std::string S = "#";
  for (int V : {R, G, B}) {
    S += Hex[V >> 4];
    S += Hex[V & 15];
  }
  return S;
}

std::string FormatHtmlBgColor(TColor Color) { return " bgcolor=" + FormatHtmlColor(Color); }

// Spans of 1 or less write nothing; 3 gives colspan = "3".
std::string FormatHtmlColSpan(int N) {
  return N > 1 ? " colspan = \"" + IntToStr(N) + "\"" : std::string();
}

std::string FormatHtmlRowSpan(int N) {
  return N > 1 ? " rowspan = \"" + IntToStr(N) + "\"" : std::string();
}

// 0 is left, 1 right, 2 center; any other value writes no align, leaving the browser's default.
std::string FormatHtmlAlign(int Align) {
  switch (Align) {
    case 0:
      return " align = \"left\"";
    case 1:
      return " align = \"right\"";
    case 2:
      return " align = \"center\"";
    default:
      return {};
  }
}

// Bit 1 is bold, 2 italic, 4 underline; 5 gives "<b><u>".
std::string FormatHtmlOpenStyleTags(int Bits) {
  std::string S;
  if (Bits & 1) S += "<b>";
  if (Bits & 2) S += "<i>";
  if (Bits & 4) S += "<u>";
  return S;
}

std::string FormatHtmlCloseStyleTags(int Bits) {
  std::string S;
  if (Bits & 1) S += "</b>";
  if (Bits & 2) S += "</i>";
  if (Bits & 4) S += "</u>";
  return S;
}

}  // namespace quin
