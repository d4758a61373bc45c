/*
 * Tests text formatting and number parsing against fixed expected texts. Format's printf-like
 * specifiers are checked with width, precision, "*" and index specifiers under chosen decimal and
 * thousand separators. Further tests cover the mismatches that must raise EConvertError and
 * FormatPointDecimal under a Polish system locale. Format must agree with FormatFixedByDigits over
 * listed and random values, and TPreparedFormat must match Format in text and in raising. The
 * parsing tests require that a failed parse leaves its output variable unchanged.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/systemlocale.h"

namespace quin {
namespace {

// Starts from default settings and changes only the two separators. A '\0' thousand separator
// turns grouping off, as the "1234.50" case for "%.2n" shows.
TFormatSettings Separators(char Dec, char Thou) {
  TFormatSettings FS;
  FS.DecimalSeparator = Dec;
  FS.ThousandSeparator = Thou;
  return FS;
}

struct FormatCase {
  const char* Fmt;
  std::vector<TFormatArg> Args;
  char Dec, Thou;
  const char* Expected;
};

TEST(Format, WritesLikeThePlatform) {
  const double Inf = std::numeric_limits<double>::infinity();
  // Ties round on the shortest decimal form, not on the binary value: 2.675 and 1.005 still round
  // up. "%f" without a precision gives two decimals. "%g" writes up to 15 significant digits:
  // 123456789012345 stays whole while 999999999999999.9 becomes "1E15", and 1e-5 stays plain while
  // 1e-6 becomes "1E-6". "%e" pads its exponent to three digits with a sign.
  const FormatCase Cases[] = {
      // fixed: ties round half away from zero on the shortest decimal form
      {"%1.1f", {3.15}, '.', ',', "3.2"},
      {"%.2f", {2.675}, '.', ',', "2.68"},
      {"%.2f", {1.005}, '.', ',', "1.01"},
      {"%.0f", {0.5}, '.', ',', "1"},
      {"%.0f", {-0.5}, '.', ',', "-1"},
      {"%.0f", {2.5}, '.', ',', "3"},
      {"%.0f", {-0.4}, '.', ',', "0"},
      {"%.2f", {-0.0}, '.', ',', "0.00"},
      {"%f", {1.5}, '.', ',', "1.50"},
      {"%.2f", {1.5}, ',', ' ', "1,50"},
      {"%.3f", {0.0005}, '.', ',', "0.001"},
      {"%.1f", {99.96}, '.', ',', "100.0"},
      {"%1.0f", {12345678.0}, '.', ',', "12345678"},
      {"%8.2f", {3.14159}, '.', ',', "    3.14"},
      {"%.2f", {1e20}, '.', ',', "100000000000000000000.00"},
      // number: grouped integer part
      {"%.2n", {1234.5}, '.', ',', "1,234.50"},
      {"%.2n", {1234.5}, ',', ' ', "1 234,50"},
      {"%1.0n", {1234567.0}, '.', ',', "1,234,567"},
      {"%n", {-1234567.891}, '.', ',', "-1,234,567.89"},
      {"%.0n", {999.5}, '.', ',', "1,000"},
      {"%.2n", {123.0}, '.', ',', "123.00"},
      {"%.2n", {1234.5}, '.', '\0', "1234.50"},
      // general
      {"%g", {1234567.0}, '.', ',', "1234567"},
      {"%g", {0.1}, '.', ',', "0.1"},
      {"%g", {0.1 + 0.2}, '.', ',', "0.3"},
      {"%g", {1.5}, ',', ' ', "1,5"},
      {"%g", {1e15}, '.', ',', "1E15"},
      {"%g", {1e20}, '.', ',', "1E20"},
      {"%g", {1e100}, '.', ',', "1E100"},
      {"%g", {123456789012345.0}, '.', ',', "123456789012345"},
      {"%g", {999999999999999.9}, '.', ',', "1E15"},
      {"%g", {2147483648.0}, '.', ',', "2147483648"},
      {"%g", {1e-5}, '.', ',', "0.00001"},
      {"%g", {1e-6}, '.', ',', "1E-6"},
      {"%g", {-1.5e-10}, '.', ',', "-1.5E-10"},
      {"%g", {1.0 / 3}, '.', ',', "0.333333333333333"},
      {"%g", {2.0 / 3}, '.', ',', "0.666666666666667"},
      {"%g", {0.0}, '.', ',', "0"},
      {"%g", {-0.0}, '.', ',', "0"},
      {"%g", {5e-324}, '.', ',', "5E-324"},
      {"%.3g", {1234.5}, '.', ',', "1.23E3"},
      {"%.3g", {0.00012345}, '.', ',', "0.000123"},
      // scientific
      {"%e", {1234.5}, '.', ',', "1.23450000000000E+003"},
      {"%.3e", {0.000123456}, '.', ',', "1.23E-004"},
      {"%.2e", {-9.96}, ',', ' ', "-1,0E+001"},
      {"%e", {0.0}, '.', ',', "0.00000000000000E+000"},
      {"%.3e", {1e300}, '.', ',', "1.00E+300"},
      {"%.1e", {5.0}, '.', ',', "5E+000"},
      // not finite
      {"%g", {std::nan("")}, '.', ',', "NAN"},
      {"%.2f", {Inf}, '.', ',', "INF"},
      {"%5n", {-Inf}, '.', ',', " -INF"},
      // integers
      {"%.3d", {7}, '.', ',', "007"},
      {"%.3d", {-7}, '.', ',', "-007"},
      {"%.2d", {123}, '.', ',', "123"},
      {"%d", {std::numeric_limits<int>::min()}, '.', ',', "-2147483648"},
      {"%d", {std::numeric_limits<long long>::min()}, '.', ',', "-9223372036854775808"},
      {"%d", {18446744073709551615ull}, '.', ',', "18446744073709551615"},
      {"%D", {5}, '.', ',', "5"},
      {"%u", {-1}, '.', ',', "4294967295"},
      {"%u", {-1LL}, '.', ',', "18446744073709551615"},
      {"%x", {255}, '.', ',', "FF"},
      {"%.4x", {255u}, '.', ',', "00FF"},
      {"%x", {-1}, '.', ',', "FFFFFFFF"},
      // width, justification, "*"
      {"[%5d]", {42}, '.', ',', "[   42]"},
      {"[%-5d]", {42}, '.', ',', "[42   ]"},
      {"[%1d]", {42}, '.', ',', "[42]"},
      {"[%*d]", {5, 42}, '.', ',', "[   42]"},
      {"[%-*.*f]", {7, 1, 2.25}, '.', ',', "[2.3    ]"},
      {"[%.*f]", {-1, 2.0}, '.', ',', "[2.00]"},
      {"[%.f]", {2.5}, '.', ',', "[3]"},
      // strings, characters, index specifiers
      {"%s", {"abc"}, '.', ',', "abc"},
      {"%.2s", {std::string("abcdef")}, '.', ',', "ab"},
      {"[%5s][%-5s]", {"ab", std::string_view("cd")}, '.', ',', "[   ab][cd   ]"},
      {"%s%s", {'x', ""}, '.', ',', "x"},
      {"%1:s %0:s", {"a", "b"}, '.', ',', "b a"},
      {"%1:s %s %0:s", {"a", "b", "c"}, '.', ',', "b c a"},
      {"%s %d - %s ", {"Tabela", 3, "wynik"}, '.', ',', "Tabela 3 - wynik "},
      {"100%% %s", {"ok", 1}, '.', ',', "100% ok"},
      {"no specifiers", {}, '.', ',', "no specifiers"},
  };
  // Each case uses its own separators; the format is streamed on failure so that failing cases can
  // be told apart.
  for (const FormatCase& C : Cases) {
    EXPECT_EQ(Format(C.Fmt, C.Args, Separators(C.Dec, C.Thou)), C.Expected) << C.Fmt;
  }
}

TEST(Format, MismatchRaisesConvertError) {
  const TFormatSettings FS;
  struct BadCase {
    const char* Fmt;
    std::vector<TFormatArg> Args;
  };
  // Wrong argument kinds, too few arguments, an unknown or unfinished specifier, an index past the
  // arguments, a "*" given a non-integer or a negative index, and widths too large to honour all
  // raise EConvertError. A char counts as no integer for "%d".
  const BadCase Cases[] = {
      {"%d", {"x"}},
      {"%d", {1.5}},
      {"%d", {'c'}},
      {"%s", {1}},
      {"%f", {1}},
      {"%g", {"1"}},
      {"%x", {2.0}},
      {"%d", {}},
      {"%s %s", {"a"}},
      {"%q", {1}},
      {"abc%", {}},
      {"%2:s", {"a"}},
      {"%-", {1}},
      {"%*d", {"x", 1}},
      {"%*:s", {-1, "a"}},
      {"%999999999d", {1}},
      {"%*d", {1000000000, 1}},
  };
  for (const BadCase& C : Cases) {
    EXPECT_THROW(Format(C.Fmt, C.Args, FS), EConvertError) << C.Fmt;
  }
  // Beyond its type, the error's message must quote the format. FAIL is reached only if Format
  // returns.
  try {
    Format("<%d>", {"x"}, FS);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Format '<%d>' invalid or incompatible with argument");
  }
}

TEST(Format, PointDecimalTouchesOnlyNumbers) {
  // Under this locale FormatPointDecimal still writes '.' and ',' in numbers, while commas inside
  // string arguments and literal text stay as they are. EXPECT rather than ASSERT lets
  // ResetSystemLocale run even after a failure.
  SetSystemLocale(LocaleFromName("pl_PL"));
  EXPECT_EQ(FormatPointDecimal("%.2f", {1.5}), "1.50");
  EXPECT_EQ(FormatPointDecimal("%s=%.1f", {"a,b", 2.25}), "a,b=2.3");
  EXPECT_EQ(FormatPointDecimal("min, %g", {0.5}), "min, 0.5");
  EXPECT_EQ(FormatPointDecimal("%.2n", {1234.5}), "1,234.50");
  ResetSystemLocale();
}

// Fixed texts are written from the scaled magnitude unless it lies close to a rounding half;
// every value and format gives the text of the shortest digits' rounding.
TEST(Format, FixedTextsMatchTheDigitsRounding) {
  const double Nan = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();
  // Exact ties such as 0.125 and 99.5, near-ties such as 999.995, the smallest denormal, the
  // largest double, and the three non-finite values.
  std::vector<double> Values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                1.005,
                                2.675,
                                -2.675,
                                0.125,
                                -0.125,
                                0.015,
                                99.5,
                                999.995,
                                -999.995,
                                1234567.895,
                                -1234567.5,
                                12.3456,
                                0.0049999999999999,
                                1e-300,
                                -1e-300,
                                5e-324,
                                1e15,
                                -9.99999e14,
                                1e20,
                                0x1p49,
                                0x1p49 - 1,
                                4503599627370495.5,
                                123456789.123456789,
                                std::numeric_limits<double>::max(),
                                Nan,
                                Inf,
                                -Inf};
  // Values of the kind the tables show (shares, means, counts, halves of their last
  // decimals) and raw bit patterns of every magnitude.
  std::mt19937_64 Random(20261213);
  // The fixed seed makes the thousand iterations repeatable. Each one adds four values. Unit runs
  // from 1e-6 to 1e5 and Count from -10,000,000 to 10,000,000. Count plus a half makes a tie at
  // the unit's digit. A 53-bit random integer scaled by 2^-60 and 1e6 lies below 7,812.5. A raw
  // 64-bit pattern can be any double, NaN, infinity and denormals included.
  for (int K = 0; K < 1000; ++K) {
    const double Unit = std::pow(10.0, static_cast<int>(Random() % 12) - 6);
    const auto Count = static_cast<double>(static_cast<int64_t>(Random() % 20000001) - 10000000);
    Values.push_back(Count * Unit);
    Values.push_back((Count + 0.5) * Unit);
    Values.push_back(std::ldexp(static_cast<double>(Random() >> 11), -60) * 1e6);
    Values.push_back(std::bit_cast<double>(Random()));
  }
  const TFormatSettings Settings[] = {Separators('.', ','), Separators(',', ' '),
                                      Separators(',', '\0')};
  // 3 settings by 7 precisions by plain or grouped gives 42 formats, each run over 4,031 values.
  // ASSERT stops at the first mismatch, so a systematic fault reports once.
  for (const TFormatSettings& FS : Settings)
    for (const int Decimals : {0, 1, 2, 3, 5, 9, 12})
      for (const bool Grouped : {false, true}) {
        // For example, Decimals 2 with grouping makes "%.2n".
        const std::string Fmt = "%." + std::to_string(Decimals) + (Grouped ? "n" : "f");
        for (const double V : Values)
          ASSERT_EQ(Format(Fmt, {V}, FS), FormatFixedByDigits(V, Decimals, Grouped, FS))
              << Fmt << " of " << std::hexfloat << V;
      }
  // 1234567.895 rounds up to ",90" on its shortest digits. -0.001 at two decimals loses its minus
  // sign, as "%.2f" of -0.0 does above.
  EXPECT_EQ(FormatFixedByDigits(1234567.895, 2, true, Separators(',', ' ')), "1 234 567,90");
  EXPECT_EQ(FormatFixedByDigits(-0.001, 2, false, Separators('.', ',')), "0.00");
  EXPECT_EQ(FormatFixedByDigits(Nan, 2, false, Separators('.', ',')), "NAN");
}

// A prepared format writes what Format writes of the same format and value, and raises what it
// raises: the formats read once (one floating conversion between literal texts) and those left
// to Format alike.
TEST(Format, PreparedFormatsWriteAsFormat) {
  // Next to the formats read once, the list holds ones left to Format or that must fail. These
  // include "*" widths wanting another argument, "%d" and "%s" which a double does not fit, two
  // conversions, index specifiers, a lone or trailing "%", a huge width or precision, and
  // upper-case "F" and "N".
  const char* const Formats[] = {
      "%1.0n",     "%1.2n",  "%1.1f",     "%.3f",    "%f",         "%n",     "%.f",     "%1.15f",
      "%g",        "%.3g",   "%e",        "%.2e",    "%1.0F",      "%1.2N",  "%8.2f",   "[%5.1n]",
      "x%1.1f%%",  "%%%.1f", "%1.1f%%%%", "100%",    "!DEF",       "",       "%d",      "%s",
      "%-8.2f",    "%*.1f",  "%.*f",      "%0:1.1f", "%1.1f %0:s", "%1.1f%", "%1.1f%s", "%999999f",
      "%.999999f", "%1.",    "%",         "%1.1q",   "%1.1f %1.1f"};
  const double Values[] = {0.0,
                           -0.0,
                           0.5,
                           2.675,
                           -2.675,
                           1234.5,
                           -999.995,
                           12345678.0,
                           1e20,
                           0.00012345,
                           0x1p49,
                           5e-324,
                           std::numeric_limits<double>::infinity(),
                           std::nan("")};
  // For every settings, format and value, both calls must raise or neither must. When neither
  // raises, Got must equal Want including the "before " prefix, which also checks that Append adds
  // to the string instead of replacing it.
  for (const TFormatSettings& FS : {Separators('.', ','), Separators(',', ' ')})
    for (const char* Fmt : Formats) {
      const TPreparedFormat Prepared(Fmt);
      EXPECT_EQ(Prepared.Text(), Fmt);
      for (const double V : Values) {
        std::string Want, Got = "before ";
        bool Raised = false, PreparedRaised = false;
        try {
          Want = "before " + Format(Fmt, {V}, FS);
        } catch (const EConvertError&) {
          Raised = true;
        }
        try {
          Prepared.Append(Got, V, FS);
        } catch (const EConvertError&) {
          PreparedRaised = true;
        }
        EXPECT_EQ(PreparedRaised, Raised) << Fmt << " of " << V;
        if (!Raised) {
          EXPECT_EQ(Got, Want) << Fmt << " of " << V;
        }
      }
    }
}

// FloatToStr writes the "%g" form, so 1e20 gives "1E20". IntToStr must handle the smallest long
// long, whose magnitude has no positive long long.
TEST(Format, FloatToStrAndIntToStr) {
  EXPECT_EQ(FloatToStr(0.1, Separators(',', ' ')), "0,1");
  EXPECT_EQ(FloatToStr(1e20, Separators('.', ',')), "1E20");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity(), {}), "-INF");
  EXPECT_EQ(IntToStr(std::numeric_limits<long long>::min()), "-9223372036854775808");
  EXPECT_EQ(IntToStr(0), "0");
}

TEST(NumberText, FloatTexts) {
  struct Case {
    std::string S;
    char Dec;
    bool Ok;
    double V;
  };
  // Spaces may surround a number but not split it, and only the settings' decimal separator is
  // accepted. Underflow parses as zero while overflow fails. Infinity, NaN and hexadecimal texts
  // are refused, and 400 leading zeros still parse.
  const Case Cases[] = {
      {"1e5", '.', true, 1e5},
      {" 12 ", '.', true, 12},
      {"1,5", ',', true, 1.5},
      {"1.5", ',', false, 0},
      {"1.5", '.', true, 1.5},
      {"0.1", '.', true, 0.1},
      {"+.5", '.', true, 0.5},
      {".5", '.', true, 0.5},
      {"5.", '.', true, 5},
      {"-0.25E-2", '.', true, -0.0025},
      {"1.7976931348623157e308", '.', true, 1.7976931348623157e308},
      {"1e-400", '.', true, 0},
      {"0e999999999999", '.', true, 0},
      {std::string(400, '0') + "1", '.', true, 1},
      {"0." + std::string(400, '0') + "1e401", '.', true, 1},
      {"1e400", '.', false, 0},
      {"-1e400", '.', false, 0},
      {"1.8e308", '.', false, 0},
      {"inf", '.', false, 0},
      {"INF", '.', false, 0},
      {"nan", '.', false, 0},
      {"0x1p3", '.', false, 0},
      {"", '.', false, 0},
      {"   ", '.', false, 0},
      {"-", '.', false, 0},
      {".", '.', false, 0},
      {"e5", '.', false, 0},
      {"1e", '.', false, 0},
      {"1e+", '.', false, 0},
      {"1.2.3", '.', false, 0},
      {"1 2", '.', false, 0},
      {"12a", '.', false, 0},
      {"1,234.5", '.', false, 0},
      {"--1", '.', false, 0},
  };
  for (const Case& C : Cases) {
    // The starting -42 lets the check below see whether a failed parse wrote to V.
    double V = -42;
    const bool Ok = TryStrToFloat(C.S, V, Separators(C.Dec, ' '));
    EXPECT_EQ(Ok, C.Ok) << C.S;
    EXPECT_EQ(V, C.Ok ? C.V : -42) << C.S;  // a failed conversion leaves V alone
  }
  // "-1e-400" underflows to a zero that keeps its minus sign.
  EXPECT_TRUE(std::signbit(StrToFloat("-1e-400", {})));
  EXPECT_EQ(StrToFloatDef("x", 2.5, {}), 2.5);
  try {
    StrToFloat("1,5", Separators('.', ','));
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message, "'1,5' is not a valid floating point value");
  }
}

TEST(NumberText, IntegerTexts) {
  struct Case {
    const char* S;
    bool Ok32;
    bool Ok64;
    long long V;
  };
  // "$" and "0x" mark hexadecimal, with a sign allowed before "$". "$FFFFFFFF" and 2147483648 fail
  // for 32 bits but fit 64. Leading spaces are accepted while trailing ones are refused.
  const Case Cases[] = {
      {"12", true, true, 12},
      {"  -7", true, true, -7},
      {"+7", true, true, 7},
      {"$FF", true, true, 255},
      {"0x1f", true, true, 31},
      {"0X1F", true, true, 31},
      {"-$10", true, true, -16},
      {"0", true, true, 0},
      {"2147483647", true, true, 2147483647},
      {"-2147483648", true, true, -2147483648LL},
      {"2147483648", false, true, 2147483648LL},
      {"$FFFFFFFF", false, true, 0xFFFFFFFFLL},
      {"-9223372036854775808", false, true, std::numeric_limits<long long>::min()},
      {"9223372036854775808", false, false, 0},
      {"$10000000000000000", false, false, 0},
      {"99999999999999999999999", false, false, 0},
      {"12 ", false, false, 0},
      {"", false, false, 0},
      {"-", false, false, 0},
      {"$", false, false, 0},
      {"0x", false, false, 0},
      {"1.0", false, false, 0},
      {"1e3", false, false, 0},
      {"$FG", false, false, 0},
      {"abc", false, false, 0},
  };
  for (const Case& C : Cases) {
    // Both start at -42 so that a failed parse can be seen to leave them alone.
    int V32 = -42;
    long long V64 = -42;
    EXPECT_EQ(TryStrToInt(C.S, V32), C.Ok32) << C.S;
    EXPECT_EQ(V32, C.Ok32 ? C.V : -42) << C.S;
    EXPECT_EQ(TryStrToInt64(C.S, V64), C.Ok64) << C.S;
    EXPECT_EQ(V64, C.Ok64 ? C.V : -42) << C.S;
  }
  EXPECT_EQ(StrToIntDef("x", 5), 5);
  // A leading space before a "0x" prefix is accepted, giving 16.
  EXPECT_EQ(StrToInt(" 0x10"), 16);
  try {
    StrToInt("12a");
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message, "'12a' is not a valid integer value");
  }
}

}  // namespace
}  // namespace quin
