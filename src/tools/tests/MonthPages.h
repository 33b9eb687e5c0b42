/*
 * Holds hand-written calendar pages as fixed text, so that tests can compare what the calendar
 * produces with rows that no calendar code computed. Each page pairs a year and month with its
 * length and eight rows of 26 characters: a title with four arrow glyphs, the weekday heading and
 * six weeks. A week row has seven day columns of three characters, followed by the week number.
 * The months are picked for their edges, such as a first day on a Sunday or Saturday, six full
 * weeks, leap years, week 0 and a year of three digits.
 */
#pragma once
// Months as the calendar page must draw them, for the layout and the screen
// tests.

#include <string>
#include <vector>

#include "tools/Calendar.h"

namespace tools::testing {

// One month and its complete picture. There are six week rows even when the month needs fewer, and
// a row without days still carries its week number, as week 41 does under September 2024.
struct TExpectedPage {
  TYearMonth shown;
  // Length of the month, written out separately from the rows: February has 29 days in the 1900,
  // 2024 and 2100 pages and 28 in the 2023 page.
  int days;
  // From top to bottom; spaces count, including those at the end of a row, so a changed column
  // width means editing every page.
  std::vector<std::string> rows;
};

// The list is inline so that several test files can include this header without defining the
// function twice.
inline const std::vector<TExpectedPage>& ExpectedPages() {
  // Built on the first call and kept until the program ends, so references to its pages stay
  // valid. Weeks start on Sunday: 1 January 2024, a Monday, already lies in week 1, and Sunday the
  // 7th opens week 2.
  static const std::vector<TExpectedPage> pages = {
      {{2024, 9}, 30, {  // starts on a Sunday: the first column holds the 1
          " September 2024  \x19 \x18 \x1F \x1E  ",
          " Su Mo Tu We Th Fr Sa  wk ",
          "  1  2  3  4  5  6  7  36 ",
          "  8  9 10 11 12 13 14  37 ",
          " 15 16 17 18 19 20 21  38 ",
          " 22 23 24 25 26 27 28  39 ",
          " 29 30                 40 ",
          "                       41 ",
      }},
      {{2024, 3}, 31, {  // 31 days from a Friday fill all six rows
          " March     2024  \x19 \x18 \x1F \x1E  ",
          " Su Mo Tu We Th Fr Sa  wk ",
          "                 1  2   9 ",
          "  3  4  5  6  7  8  9  10 ",
          " 10 11 12 13 14 15 16  11 ",
          " 17 18 19 20 21 22 23  12 ",
          " 24 25 26 27 28 29 30  13 ",
          " 31                    14 ",
      }},
      {{2024, 2}, 29, {
          " February  2024  \x19 \x18 \x1F \x1E  ",
          " Su Mo Tu We Th Fr Sa  wk ",
          "              1  2  3   5 ",
          "  4  5  6  7  8  9 10   6 ",
          " 11 12 13 14 15 16 17   7 ",
          " 18 19 20 21 22 23 24   8 ",
          " 25 26 27 28 29         9 ",
          "                       10 ",
      }},
      {{2023, 2}, 28, {
          " February  2023  \x19 \x18 \x1F \x1E  ",
          " Su Mo Tu We Th Fr Sa  wk ",
          "           1  2  3  4   5 ",
          "  5  6  7  8  9 10 11   6 ",
          " 12 13 14 15 16 17 18   7 ",
          " 19 20 21 22 23 24 25   8 ",
          " 26 27 28               9 ",
          "                       10 ",
      }},
      {{1900, 2}, 29, {
          " February  1900  \x19 \x18 \x1F \x1E  ",
          " Su Mo Tu We Th Fr Sa  wk ",
          "              1  2  3   5 ",
          "  4  5  6  7  8  9 10   6 ",
          " 11 12 13 14 15 16 17   7 ",
          " 18 19 20 21 22 23 24   8 ",
          " 25 26 27 28 29         9 ",
          "                       10 ",
      }},
      {{2100, 2}, 29, {
          " February  2100  \x19 \x18 \x1F \x1E  ",
          " Su Mo Tu We Th Fr Sa  wk ",
          "     1  2  3  4  5  6   5 ",
          "  7  8  9 10 11 12 13   6 ",
          " 14 15 16 17 18 19 20   7 ",
          " 21 22 23 24 25 26 27   8 ",
          " 28 29                  9 ",
          "                       10 ",
      }},
      {{2024, 1}, 31, {  // weeks 1 to 5, and 6 for the empty row
          " January   2024  \x19 \x18 \x1F \x1E  ",
          " Su Mo Tu We Th Fr Sa  wk ",
          "     1  2  3  4  5  6   1 ",
          "  7  8  9 10 11 12 13   2 ",
          " 14 15 16 17 18 19 20   3 ",
          " 21 22 23 24 25 26 27   4 ",
          " 28 29 30 31            5 ",
          "                        6 ",
      }},
      {{2022, 1}, 31, {  // 1 January on a Saturday: week 0
          " January   2022  \x19 \x18 \x1F \x1E  ",
          " Su Mo Tu We Th Fr Sa  wk ",
          "                    1   0 ",
          "  2  3  4  5  6  7  8   1 ",
          "  9 10 11 12 13 14 15   2 ",
          " 16 17 18 19 20 21 22   3 ",
          " 23 24 25 26 27 28 29   4 ",
          " 30 31                  5 ",
      }},
      {{2024, 12}, 31, {  // weeks run on past 52
          " December  2024  \x19 \x18 \x1F \x1E  ",
          " Su Mo Tu We Th Fr Sa  wk ",
          "  1  2  3  4  5  6  7  49 ",
          "  8  9 10 11 12 13 14  50 ",
          " 15 16 17 18 19 20 21  51 ",
          " 22 23 24 25 26 27 28  52 ",
          " 29 30 31              53 ",
          "                       54 ",
      }},
      {{987, 7}, 31, {  // a short year is right-aligned in its four columns
          " July       987  \x19 \x18 \x1F \x1E  ",
          " Su Mo Tu We Th Fr Sa  wk ",
          "  1  2  3  4  5  6  7  27 ",
          "  8  9 10 11 12 13 14  28 ",
          " 15 16 17 18 19 20 21  29 ",
          " 22 23 24 25 26 27 28  30 ",
          " 29 30 31              31 ",
          "                       32 ",
      }},
  };
  return pages;
}

}  // namespace tools::testing
