// Text helpers of the runtime: trimming, case mapping, comparisons, integer and float conversions,
// a small type-safe formatter, replacing, quoting, single-byte code pages and file-name parts.
// Nothing here depends on the process locale: case mapping covers ASCII and Latin-1, numbers use
// the separators of FormatSettings.
#pragma once

#include "platform/core/exceptions.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

// Separators, date and time formats and names used by the conversions and by FormatDateTime.
// The global FormatSettings starts with English names and US-style formats whatever the
// machine's locale; the program changes it where it wants other forms.
struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    AnsiString ShortDateFormat = "m/d/yyyy";
    AnsiString LongDateFormat = "dddd, mmmm d, yyyy";
    AnsiString ShortTimeFormat = "h:nn AMPM";
    AnsiString LongTimeFormat = "h:nn:ss AMPM";
    AnsiString TimeAMString = "AM";
    AnsiString TimePMString = "PM";
    std::array<AnsiString, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<AnsiString, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    // Sunday first, as the day-of-week numbering.
    std::array<AnsiString, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<AnsiString, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
};

// The settings in force. Set up by the UI thread at start-up; workers only read it.
extern TFormatSettings FormatSettings;

// ---- Trimming (blanks and control characters, i.e. bytes <= ' ') ----
AnsiString Trim(std::string_view S);
AnsiString TrimLeft(std::string_view S);
AnsiString TrimRight(std::string_view S);
WideString Trim(std::u16string_view S);
WideString TrimLeft(std::u16string_view S);
WideString TrimRight(std::u16string_view S);

// ---- Case ----
// ASCII letters only.
AnsiString UpperCase(std::string_view S);
AnsiString LowerCase(std::string_view S);
// ASCII and Latin-1 letters (UTF-8 text); other characters are left as they are.
AnsiString AnsiUpperCase(std::string_view S);
AnsiString AnsiLowerCase(std::string_view S);
WideString WideUpperCase(std::u16string_view S);
WideString WideLowerCase(std::u16string_view S);

// Comparisons give -1, 0 or 1. CompareText/SameText fold ASCII letters; the Ansi forms also fold
// Latin-1 letters; CompareStr is byte order.
int CompareStr(std::string_view S1, std::string_view S2);
int CompareText(std::string_view S1, std::string_view S2);
bool SameText(std::string_view S1, std::string_view S2);
int AnsiCompareStr(std::string_view S1, std::string_view S2);
int AnsiCompareText(std::string_view S1, std::string_view S2);
bool AnsiSameText(std::string_view S1, std::string_view S2);

// ---- Integers ----
// The value of a hexadecimal digit ('0'-'9', 'a'-'f', 'A'-'F'), or -1 for any other character.
int HexDigitValue(char C);
AnsiString IntToStr(int64_t Value);
// Upper-case hexadecimal, at least Digits digits.
AnsiString IntToHex(uint64_t Value, int Digits);
// Decimal, or hexadecimal after "$", "0x" or "0X", optionally signed; leading blanks allowed.
// Anything else, or a value out of range, raises EConvertError.
int StrToInt(std::string_view S);
int64_t StrToInt64(std::string_view S);
int StrToIntDef(std::string_view S, int Default);
int64_t StrToInt64Def(std::string_view S, int64_t Default);
bool TryStrToInt(std::string_view S, int &Value);
bool TryStrToInt64(std::string_view S, int64_t &Value);

// ---- Floats (separators from FormatSettings, never from the locale) ----
// General format with 15 significant digits ("0.1", "1E20", "-2.5E-7").
AnsiString FloatToStr(double Value);
AnsiString FloatToStr(double Value, const TFormatSettings &Settings);
// Leading and trailing blanks allowed; a number in plain or exponent notation.
double StrToFloat(std::string_view S);
double StrToFloat(std::string_view S, const TFormatSettings &Settings);
double StrToFloatDef(std::string_view S, double Default);
bool TryStrToFloat(std::string_view S, double &Value);
bool TryStrToFloat(std::string_view S, double &Value, const TFormatSettings &Settings);

// ---- Formatting ----
// One argument of Format. Strings are held by value, so temporaries are safe.
class TFormatArg {
  public:
    enum Kind { kInt, kUInt, kFloat, kString };
    TFormatArg(int V) : FKind(kInt), FInt(V) {}
    TFormatArg(long V) : FKind(kInt), FInt(V) {}
    TFormatArg(long long V) : FKind(kInt), FInt(V) {}
    TFormatArg(unsigned V) : FKind(kUInt), FUInt(V) {}
    TFormatArg(unsigned long V) : FKind(kUInt), FUInt(V) {}
    TFormatArg(unsigned long long V) : FKind(kUInt), FUInt(V) {}
    TFormatArg(double V) : FKind(kFloat), FFloat(V) {}
    TFormatArg(char V) : FKind(kString), FString(1, V) {}
    TFormatArg(const char *V) : FKind(kString), FString(V != nullptr ? V : "") {}
    TFormatArg(std::string_view V) : FKind(kString), FString(V) {}
    TFormatArg(const AnsiString &V) : FKind(kString), FString(V) {}
    TFormatArg(std::u16string_view V);
    TFormatArg(const WideString &V) : TFormatArg(std::u16string_view(V)) {}

    Kind GetKind() const { return FKind; }
    int64_t AsInt() const { return FInt; }
    uint64_t AsUInt() const { return FUInt; }
    double AsFloat() const { return FFloat; }
    const AnsiString &AsString() const { return FString; }

  private:
    Kind FKind;
    int64_t FInt = 0;
    uint64_t FUInt = 0;
    double FFloat = 0;
    AnsiString FString;
};

// Fixed-format formatter: "%" [index ":"] ["-"] [width] ["." precision] type, with the types
// d (signed), u (unsigned), x (upper-case hexadecimal), f (fixed, 2 decimals unless a precision
// is given), s (text, precision cuts it), and "%%". A format that does not fit its arguments
// raises EConvertError. The format must be the program's own text, never outside input.
AnsiString Format(std::string_view Fmt, std::initializer_list<TFormatArg> Args);

// ---- Replacing, searching, quoting ----
enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
// Flags: rfReplaceAll and/or rfIgnoreCase or-ed together (ASCII case folding).
AnsiString StringReplace(std::string_view S, std::string_view OldPattern, std::string_view NewPattern, int Flags);
// 1-based position of Substr in S, 0 when absent.
int Pos(std::string_view Substr, std::string_view S);
// 'text' with inner quotes doubled.
AnsiString QuotedStr(std::string_view S);
AnsiString AnsiQuotedStr(std::string_view S, char Quote);
// Removes the quotes of S when it starts with Quote (doubled quotes become one); otherwise S as is.
AnsiString AnsiDequotedStr(std::string_view S, char Quote);

// ---- Single-byte code pages ----
WideString Latin1ToWide(std::string_view S);
WideString Cp1252ToWide(std::string_view S);
AnsiString Latin1ToUtf8(std::string_view S);
AnsiString Cp1252ToUtf8(std::string_view S);
// Characters without a byte in the code page become '?'.
AnsiString WideToLatin1(std::u16string_view S);
AnsiString WideToCp1252(std::u16string_view S);
AnsiString Utf8ToLatin1(std::string_view S);
AnsiString Utf8ToCp1252(std::string_view S);

// ---- File-name parts ("/" is the separator) ----
AnsiString IncludeTrailingPathDelimiter(std::string_view S);
AnsiString ExcludeTrailingPathDelimiter(std::string_view S);
// Everything up to and including the last "/".
AnsiString ExtractFilePath(std::string_view FileName);
// The path without the trailing "/" (the root stays "/").
AnsiString ExtractFileDir(std::string_view FileName);
AnsiString ExtractFileName(std::string_view FileName);
// From the last "." of the name part, "" when there is none.
AnsiString ExtractFileExt(std::string_view FileName);
AnsiString ChangeFileExt(std::string_view FileName, std::string_view Extension);
