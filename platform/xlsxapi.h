// libxlsxwriter's functions as the workbook writer calls them. The library is loaded at the
// first workbook written, not when the program starts: it and what it needs (minizip and
// OpenSSL's libcrypto, some 17,000 relocations) cost every start of the server and of the
// report tool about 1.3 ms of system and 2.4 ms of processor time, and most runs write no
// workbook. The headers give the types and the functions' signatures; the library itself is
// not named when linking.
#pragma once

#include <xlsxwriter.h>

#include <string>

// Every function of the library the writer calls.
#define QUIN_XLSX_FUNCTIONS(X)              \
  X(chart_add_series)                       \
  X(chart_axis_major_gridlines_set_line)    \
  X(chart_axis_major_gridlines_set_visible) \
  X(chart_axis_minor_gridlines_set_line)    \
  X(chart_axis_minor_gridlines_set_visible) \
  X(chart_axis_set_major_unit)              \
  X(chart_axis_set_max)                     \
  X(chart_axis_set_min)                     \
  X(chart_axis_set_name_font)               \
  X(chart_axis_set_name_range)              \
  X(chart_axis_set_num_font)                \
  X(chart_axis_set_position)                \
  X(chart_axis_set_reverse)                 \
  X(chart_legend_set_font)                  \
  X(chart_legend_set_position)              \
  X(chart_plotarea_set_fill)                \
  X(chart_plotarea_set_line)                \
  X(chart_series_set_categories)            \
  X(chart_series_set_fill)                  \
  X(chart_series_set_labels_fill)           \
  X(chart_series_set_labels_font)           \
  X(chart_series_set_labels_line)           \
  X(chart_series_set_labels_options)        \
  X(chart_series_set_labels_percentage)     \
  X(chart_series_set_line)                  \
  X(chart_series_set_marker_fill)           \
  X(chart_series_set_marker_line)           \
  X(chart_series_set_marker_size)           \
  X(chart_series_set_marker_type)           \
  X(chart_series_set_name_range)            \
  X(chart_series_set_pattern)               \
  X(chart_series_set_points)                \
  X(chart_series_set_values)                \
  X(chart_title_off)                        \
  X(chart_title_set_name_font)              \
  X(chart_title_set_name_range)             \
  X(chartsheet_activate)                    \
  X(chartsheet_set_chart)                   \
  X(format_set_align)                       \
  X(format_set_bg_color)                    \
  X(format_set_bold)                        \
  X(format_set_bottom)                      \
  X(format_set_bottom_color)                \
  X(format_set_font_color)                  \
  X(format_set_font_size)                   \
  X(format_set_left)                        \
  X(format_set_left_color)                  \
  X(format_set_num_format)                  \
  X(format_set_pattern)                     \
  X(format_set_right)                       \
  X(format_set_right_color)                 \
  X(format_set_top)                         \
  X(format_set_top_color)                   \
  X(format_set_underline)                   \
  X(lxw_strerror)                           \
  X(lxw_workbook_free)                      \
  X(workbook_add_chart)                     \
  X(workbook_add_chartsheet)                \
  X(workbook_add_format)                    \
  X(workbook_add_worksheet)                 \
  X(workbook_close)                         \
  X(workbook_define_name)                   \
  X(workbook_new_opt)                       \
  X(worksheet_activate)                     \
  X(worksheet_freeze_panes)                 \
  X(worksheet_hide)                         \
  X(worksheet_merge_range)                  \
  X(worksheet_set_column)                   \
  X(worksheet_set_selection)                \
  X(worksheet_write_blank)                  \
  X(worksheet_write_number)                 \
  X(worksheet_write_string)                 \
  X(worksheet_write_url_opt)

namespace quin {

struct TXlsxApi {
// NOLINTNEXTLINE(bugprone-macro-parentheses): Name is a member's name, not an expression
#define QUIN_XLSX_POINTER(Name) decltype(&::Name) Name = nullptr;
  QUIN_XLSX_FUNCTIONS(QUIN_XLSX_POINTER)
#undef QUIN_XLSX_POINTER
};

// Loads the library at the first call; false, with the reason in Why, when it cannot be
// loaded or lacks a function.
bool XlsxLoaded(std::string& Why);
// The functions; only after XlsxLoaded said true.
const TXlsxApi& Xlsx();

}  // namespace quin
