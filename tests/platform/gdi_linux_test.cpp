// The GDI stand-in: one display list and one leak report with GDI+, and a
// DC that remembers what a paint left selected in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "display_list_lines.h"
#include "wb_gdiplus.h"
#include "wb_platform_linux_ui.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
namespace list = platform::gdiplus;

namespace {

// The display list with object numbers dropped, so expectations can be compared line for line.
std::vector<std::string> lines() { return displayListLines(); }

// One "name createdBy" string for each object still alive, in the order liveObjects gives them.
std::vector<std::string> leaks() {
  std::vector<std::string> out;
  for (const auto& o : list::liveObjects())
    out.push_back(o.name + " " + o.createdBy);
  return out;
}

class GdiTest : public ::testing::Test {
 protected:
  // Tests share one process, so a leak from an earlier test would make every later leak check fail
  // here first.
  void SetUp() override {
    ASSERT_TRUE(list::liveObjects().empty()) << "a test before this one leaked";
    list::clearDisplayList();
  }
  // Built with the fixture, before SetUp runs, so clearDisplayList also wipes anything this DC's
  // creation recorded. Since SetUp finds no live objects, the DC itself is not in the leak report.
  list::RecordingDc dc_{200, 100};
  HDC hdc() const { return dc_.hdc(); }
};

TEST_F(GdiTest, GdiAndGdiplusDrawIntoOnePicture) {
  GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(Ok, GdiplusStartup(&token, &input, nullptr));
  GpGraphics* g = nullptr;
  GdipCreateFromHDC(hdc(), &g);
  HBRUSH background = CreateSolidBrush(RGB(1, 2, 3));
  const RECT all{0, 0, 200, 100};
  FillRect(hdc(), &all, background);
  DeleteObject(background);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(hdc(), pen);
  MoveToEx(hdc(), 0, 90, nullptr);
  LineTo(hdc(), 200, 90);
  const POINT curve[] = {{0, 90}, {1, 50}, {2, 10}};
  Polyline(hdc(), curve, 3);
  GpSolidFill* fill = nullptr;
  GdipCreateSolidFill(0x80FFFFFF, &fill);
  GdipFillRectangleI(g, fill, 1, 2, 3, 4);
  GdipDeleteBrush(fill);
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  HGDIOBJ oldBrush = SelectObject(hdc(), brush);
  Polygon(hdc(), curve, 3);
  LOGFONTA face{};
  face.lfHeight = -10;
  std::strcpy(face.lfFaceName, "Terminal");
  HFONT font = CreateFontIndirectA(&face);
  HGDIOBJ oldFont = SelectObject(hdc(), font);
  SetTextColor(hdc(), RGB(255, 255, 255));
  SetBkMode(hdc(), TRANSPARENT);
  SetTextAlign(hdc(), TA_CENTER);
  TextOutA(hdc(), 100, 0, "Total Time:1.0000", 17);
  SetTextAlign(hdc(), 0);
  SelectObject(hdc(), oldFont);
  SelectObject(hdc(), oldBrush);
  SelectObject(hdc(), oldPen);
  DeleteObject(font);
  DeleteObject(brush);
  DeleteObject(pen);
  GdipDeleteGraphics(g);

  // Colours are COLORREFs with red lowest: RGB(1, 2, 3) gives 0x00030201. PS_SOLID shows as 0,
  // TRANSPARENT as 1 and TA_CENTER as 6. LineTo records the selected pen, and Polygon records both
  // the pen and the brush. The three restoring SelectObject calls name the DC's stock objects.
  const std::vector<std::string> expected = {
      "GdiplusStartup(1)",
      "GdipCreateFromHDC(dc#) -> graphics#",
      "CreateSolidBrush(0x00030201) -> hbrush#",
      "FillRect(dc#, 0, 0, 200, 100, hbrush#)",
      "DeleteObject(hbrush#)",
      "CreatePen(0, 2, 0x000000FF) -> hpen#",
      "SelectObject(dc#, hpen#)",
      "MoveToEx(dc#, 0, 90)",
      "LineTo(dc#, hpen#, 200, 90)",
      "Polyline(dc#, hpen#, [(0, 90), (1, 50), (2, 10)])",
      "GdipCreateSolidFill(0x80FFFFFF) -> solidfill#",
      "GdipFillRectangleI(graphics#, solidfill#, 1, 2, 3, 4)",
      "GdipDeleteBrush(solidfill#)",
      "CreateSolidBrush(0x0000FF00) -> hbrush#",
      "SelectObject(dc#, hbrush#)",
      "Polygon(dc#, hpen#, hbrush#, [(0, 90), (1, 50), (2, 10)])",
      "CreateFontIndirectA(-10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, \"Terminal\") -> hfont#",
      "SelectObject(dc#, hfont#)",
      "SetTextColor(dc#, 0x00FFFFFF)",
      "SetBkMode(dc#, 1)",
      "SetTextAlign(dc#, 6)",
      "TextOutA(dc#, hfont#, 100, 0, \"Total Time:1.0000\")",
      "SetTextAlign(dc#, 0)",
      "SelectObject(dc#, SYSTEM_FONT)",
      "SelectObject(dc#, WHITE_BRUSH)",
      "SelectObject(dc#, BLACK_PEN)",
      "DeleteObject(hfont#)",
      "DeleteObject(hbrush#)",
      "DeleteObject(hpen#)",
      "GdipDeleteGraphics(graphics#)",
  };
  EXPECT_EQ(expected, lines());
  // Everything created above has been deleted, so nothing leaks into the next test's SetUp check.
  EXPECT_TRUE(list::liveObjects().empty());
  // Shut down only after the comparison, so GdiplusShutdown is not among the expected lines.
  GdiplusShutdown(token);

  // The records name each object, so a test can follow a drawing to its colour.
  const auto& records = list::displayList();
  // Record 15 is the Polygon line, counting from GdiplusStartup at 0. Record 5 created the red pen
  // and record 13 the green brush. Points are kept as float pairs.
  const auto& polygon = records[15];
  ASSERT_EQ("Polygon", polygon.op);
  EXPECT_EQ(records[5].created, polygon.args[1].object) << "drawn with the red pen";
  EXPECT_EQ(records[13].created, polygon.args[2].object) << "filled with the green brush";
  EXPECT_EQ((std::vector<std::pair<float, float>>{{0, 90}, {1, 50}, {2, 10}}), polygon.args[3].points);
}

TEST_F(GdiTest, TheDcRemembersItsSelectionsAndTextSettings) {
  // A fresh DC holds its stock pen, brush and font and an opaque background.
  auto fresh = platform::gdi::dcState(hdc());
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->holdsStockObjects());
  EXPECT_EQ(OPAQUE, fresh->bkMode);

  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HGDIOBJ old = SelectObject(hdc(), pen);
  MoveToEx(hdc(), 4, 5, nullptr);
  SetTextAlign(hdc(), TA_CENTER);
  SetTextColor(hdc(), RGB(9, 8, 7));
  auto state = platform::gdi::dcState(hdc());
  ASSERT_TRUE(state);
  // The list was cleared in SetUp, so record 0 is this CreatePen. The DC state names its
  // selections with the same names the records use.
  EXPECT_EQ(list::displayList()[0].created, state->pen);
  EXPECT_EQ("WHITE_BRUSH", state->brush);
  EXPECT_FALSE(state->holdsStockObjects()) << "a paint that returns now has not put the pen back";
  EXPECT_EQ(4, state->position.x);
  EXPECT_EQ(5, state->position.y);
  EXPECT_EQ(static_cast<UINT>(TA_CENTER), state->textAlign);
  EXPECT_EQ(RGB(9, 8, 7), state->textColor);

  SelectObject(hdc(), old);
  // Putting the old pen back returns the DC to its stock selections.
  EXPECT_TRUE(platform::gdi::dcState(hdc())->holdsStockObjects());
  DeleteObject(pen);
  list::RecordingDc other(10, 10);
  EXPECT_TRUE(platform::gdi::dcState(other.hdc())->holdsStockObjects()) << "each DC has its own selections";
  // A handle that is not a DC yields an empty state.
  EXPECT_FALSE(platform::gdi::dcState(reinterpret_cast<HDC>(pen))) << "a pen is no DC";
}

TEST_F(GdiTest, WhatIsStillSelectedCannotBeDeletedAndShowsAsALeak) {
  HBRUSH brush = CreateSolidBrush(0);
  HGDIOBJ old = SelectObject(hdc(), brush);
  // A brush that is still selected is refused, logged as ObjectBusy and stays in the leak report.
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_EQ("DeleteObject(hbrush#) = ObjectBusy", lines().back());
  ASSERT_EQ(1u, list::liveObjects().size());
  EXPECT_EQ("CreateSolidBrush", list::liveObjects()[0].createdBy);

  SelectObject(hdc(), old);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(list::liveObjects().empty());
}

TEST_F(GdiTest, AnObjectLeftInAGoneDcCanBeDeleted) {
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  {
    list::RecordingDc shortLived(10, 10);
    SelectObject(shortLived.hdc(), pen);
    EXPECT_FALSE(DeleteObject(pen));
  }
  // Once the DC is destroyed, its selection no longer keeps the pen busy.
  EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(GdiTest, StockObjectsOutliveDeletion) {
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HGDIOBJ stock = SelectObject(hdc(), pen);
  // Deleting a stock object reports success but removes nothing, so the DC can still select it and
  // it never shows as a leak.
  EXPECT_TRUE(DeleteObject(stock)) << "asking does no harm";
  EXPECT_EQ(pen, SelectObject(hdc(), stock)) << "and the stock pen still selects";
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(list::liveObjects().empty()) << "stock objects are no leak";
}

TEST_F(GdiTest, RefusedCallsAreRecordedAndChangeNothing) {
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HBRUSH brush = CreateSolidBrush(0);
  HPEN gone = CreatePen(PS_SOLID, 1, 0);
  DeleteObject(gone);
  GpPen* gdiplusPen = nullptr;
  GdiplusStartupInput input;
  ULONG_PTR token = 0;
  GdiplusStartup(&token, &input, nullptr);
  GdipCreatePen1(0xFF000000, 1.0f, UnitPixel, &gdiplusPen);
  HDC notDc = reinterpret_cast<HDC>(brush);
  const RECT r{0, 0, 1, 1};
  const POINT two[] = {{0, 0}, {1, 1}};
  // Cleared after the setup calls, so only the refused calls below are recorded.
  list::clearDisplayList();

  struct Row {
    const char* line;
    bool refused;
  };
  const Row rows[] = {
      {"SelectObject(dc#, hpen#) = InvalidParameter", SelectObject(hdc(), gone) == nullptr},
      {"SelectObject(dc#, pen#) = InvalidParameter", SelectObject(hdc(), gdiplusPen) == nullptr},
      {"SelectObject(hbrush#, hpen#) = InvalidParameter", SelectObject(notDc, pen) == nullptr},
      {"SelectObject(dc#, dc#) = InvalidParameter", SelectObject(hdc(), hdc()) == nullptr},
      {"FillRect(dc#, 0, 0, 1, 1, hpen#) = InvalidParameter",
       FillRect(hdc(), &r, reinterpret_cast<HBRUSH>(pen)) == 0},
      {"FillRect(dc#, hbrush#) = InvalidParameter", FillRect(hdc(), nullptr, brush) == 0},
      {"Polygon(dc#, BLACK_PEN, WHITE_BRUSH, []) = InvalidParameter", !Polygon(hdc(), nullptr, 3)},
      {"Polyline(unknown, [(0, 0), (1, 1)]) = InvalidParameter",
       !Polyline(reinterpret_cast<HDC>(uintptr_t{0x40}), two, 2)},
      {"LineTo(null, 5, 5) = InvalidParameter", !LineTo(nullptr, 5, 5)},
      {"MoveToEx(hbrush#, 5, 5) = InvalidParameter", !MoveToEx(notDc, 5, 5, nullptr)},
      {"TextOutA(dc#, SYSTEM_FONT, 0, 0, \"\") = InvalidParameter", !TextOutA(hdc(), 0, 0, nullptr, 3)},
      {"SetTextColor(null, 0x00000000) = InvalidParameter", SetTextColor(nullptr, 0) == CLR_INVALID},
      {"SetTextAlign(null, 6) = InvalidParameter", SetTextAlign(nullptr, TA_CENTER) == GDI_ERROR},
      {"SetBkMode(dc#, 0) = InvalidParameter", SetBkMode(hdc(), 0) == 0},
      {"CreateFontIndirectA() = InvalidParameter", CreateFontIndirectA(nullptr) == nullptr},
      {"DeleteObject(hpen#) = InvalidParameter", !DeleteObject(gone)},
      {"DeleteObject(unknown) = InvalidParameter", !DeleteObject(reinterpret_cast<HGDIOBJ>(uintptr_t{0x40}))},
  };
  const std::vector<std::string> recorded = lines();
  ASSERT_EQ(std::size(rows), recorded.size());
  for (size_t i = 0; i < recorded.size(); ++i) {
    EXPECT_TRUE(rows[i].refused) << rows[i].line;
    EXPECT_EQ(rows[i].line, recorded[i]);
  }
  // None of the refused calls changed the DC: it still holds its stock objects, an opaque
  // background and the position (0, 0).
  auto state = platform::gdi::dcState(hdc());
  EXPECT_TRUE(state->holdsStockObjects());
  EXPECT_EQ(OPAQUE, state->bkMode);
  EXPECT_EQ(0, state->position.x);

  DeleteObject(pen);
  DeleteObject(brush);
  GdipDeletePen(gdiplusPen);
  GdiplusShutdown(token);
}

TEST_F(GdiTest, AFaceThatFillsItsArrayIsReadNoFurther) {
  LOGFONTA face{};
  std::fill(std::begin(face.lfFaceName), std::end(face.lfFaceName), 'F');
  face.lfPitchAndFamily = 'X';  // the byte before the face; after it comes whatever the stack holds
  HFONT font = CreateFontIndirectA(&face);
  ASSERT_TRUE(font);
  EXPECT_EQ(std::u16string(32, u'F'), list::displayList().back().args.back().text);
  DeleteObject(font);
}

// A caller that makes objects without end drops what is gone: what lives
// keeps its name and its place in a DC, and a gone handle is still refused
// (handles are never reused), named "unknown" from then on.
TEST_F(GdiTest, ForgettingWhatIsGoneKeepsWhatLivesAndRefusesTheRest) {
  GdiplusStartupInput input;
  ULONG_PTR token = 0;
  GdiplusStartup(&token, &input, nullptr);
  GpPen* gone = nullptr;
  GpPen* kept = nullptr;
  GdipCreatePen1(0xFF000000, 1.0f, UnitPixel, &gone);
  GdipCreatePen1(0xFF000000, 1.0f, UnitPixel, &kept);
  HPEN goneGdi = CreatePen(PS_SOLID, 1, 0);
  HPEN keptGdi = CreatePen(PS_SOLID, 1, 0);
  HMENU goneMenu = CreatePopupMenu();
  HMENU keptMenu = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(keptMenu, MF_STRING, 7, "Seven"));
  HGDIOBJ stock = SelectObject(hdc(), keptGdi);
  GdipDeletePen(gone);
  DeleteObject(goneGdi);
  DestroyMenu(goneMenu);
  const std::vector<std::string> live = leaks();
  const std::string selected = platform::gdi::dcState(hdc())->pen;

  // Drops the records of deleted objects. The live report, the DC's pen name and the kept menu's
  // tree must come through unchanged.
  list::forgetDeleted();
  EXPECT_EQ(live, leaks());
  EXPECT_EQ(selected, platform::gdi::dcState(hdc())->pen);
  ASSERT_TRUE(platform::menus::tree(keptMenu).has_value());
  EXPECT_EQ("7 \"Seven\"\n", platform::menus::tree(keptMenu)->text());

  // Cleared so that only the three calls below are compared. The refused DestroyMenu and the menu
  // tree lookup add no lines.
  list::clearDisplayList();
  GpPen* fresh = nullptr;
  EXPECT_EQ(Ok, GdipCreatePen1(0xFF000000, 1.0f, UnitPixel, &fresh));
  EXPECT_NE(gone, fresh) << "a handle is never given out twice";
  EXPECT_EQ(InvalidParameter, GdipDeletePen(gone));
  EXPECT_FALSE(DeleteObject(goneGdi));
  EXPECT_FALSE(DestroyMenu(goneMenu));
  EXPECT_FALSE(platform::menus::tree(goneMenu).has_value());
  // The pen's width of 1.0f prints as 1, and UnitPixel prints as 2.
  EXPECT_EQ((std::vector<std::string>{"GdipCreatePen1(0xFF000000, 1, 2) -> pen#",
                                      "GdipDeletePen(unknown) = InvalidParameter",
                                      "DeleteObject(unknown) = InvalidParameter"}),
            lines());

  // The pen goes back to the stock pen first, because a selected pen would be refused as busy.
  SelectObject(hdc(), stock);
  DeleteObject(keptGdi);
  GdipDeletePen(kept);
  GdipDeletePen(fresh);
  DestroyMenu(keptMenu);
  GdiplusShutdown(token);
  EXPECT_TRUE(list::liveObjects().empty());
}

TEST_F(GdiTest, OneLeakReportForGdiGdiplusAndMenusOldestFirst) {
  GdiplusStartupInput input;
  ULONG_PTR token = 0;
  GdiplusStartup(&token, &input, nullptr);
  GpPen* first = nullptr;
  GdipCreatePen1(0xFF000000, 1.0f, UnitPixel, &first);
  HPEN second = CreatePen(PS_SOLID, 1, 0);
  HMENU third = CreatePopupMenu();
  GpSolidFill* fourth = nullptr;
  GdipCreateSolidFill(0xFF000000, &fourth);
  const LOGFONTA face{};
  // A zeroed LOGFONTA is still accepted, so the font counts as a fifth live object.
  HFONT fifth = CreateFontIndirectA(&face);

  std::vector<std::string> report = leaks();
  ASSERT_EQ(5u, report.size());
  const char* const makers[] = {"GdipCreatePen1", "CreatePen", "CreatePopupMenu", "GdipCreateSolidFill",
                                "CreateFontIndirectA"};
  // Line i of the report must come from object i, whichever of GDI, GDI+ or menus made it.
  for (size_t i = 0; i < 5; ++i)
    EXPECT_NE(std::string::npos, report[i].find(makers[i])) << report[i];

  GdipDeletePen(first);
  DeleteObject(second);
  DestroyMenu(third);
  GdipDeleteBrush(fourth);
  DeleteObject(fifth);
  GdiplusShutdown(token);
  EXPECT_TRUE(list::liveObjects().empty());
}

}  // namespace
