#include "window/Presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "RuleCases.h"
#include "TestSupport.h"
#include "common/Fingerprint.h"
#include "operations/Journal.h"
#include "operations/ReadSlot.h"
#include "operations/Slots.h"
#include "operations/WriteSlot.h"
#include "store/Store.h"
#include "window/ReportText.h"

namespace quillmarch::window {
namespace {

using test::TempDir;
using test::Utf16;

struct KeyCase {
  Control box;
  char32_t typed;
  bool passes;
};

class KeyFilterTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyFilterTest, NumberBoxesTakeWhatTheirRuleWritesNumbersWith) {
  EXPECT_EQ(PassesKeyFilter(GetParam().box, GetParam().typed), GetParam().passes);
}

const Rect& PlaceOf(const Layout& layout, Control control) {
  return layout.places[static_cast<std::size_t>(control)];
}

TEST(LayOut, LabelsTakeTheirCaptionsSizeAndButtonsGrowOnlyWhereTheCaptionNeedsIt) {
  // A narrow font: labels shrink to their text, everything else keeps its place.
  const Layout narrow = LayOut([](std::string_view) { return Size{20, 13}; });
  EXPECT_EQ(PlaceOf(narrow, Control::kNameLabel).width, 20);
  EXPECT_EQ(PlaceOf(narrow, Control::kStaffButton).width,
            InfoOf(Control::kStaffButton).place.width);
  EXPECT_EQ(narrow.client.width, kWindowWidth);
  EXPECT_EQ(narrow.client.height, kWindowHeight);

  // A wider one, 6 pixels a character: labels grow with it; the Staff button holds its
  // caption and its frame, the window widens to hold the buttons, and the slot group, the
  // path box and the banner span it again.
  const Layout wide = LayOut([](std::string_view caption) {
    const auto characters = std::count_if(caption.begin(), caption.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return Size{6 * static_cast<int>(characters), 16};
  });
  const Rect staff = PlaceOf(wide, Control::kStaffButton);
  EXPECT_EQ(PlaceOf(wide, Control::kNameLabel).width, 6 * 23);  // "Company Name / Название"
  EXPECT_EQ(PlaceOf(wide, Control::kNameLabel).height, 16);
  EXPECT_EQ(staff.width, 6 * 16 + 16);  // "Staff / Персонал", its frame
  EXPECT_EQ(PlaceOf(wide, Control::kReadButton).width, 121);  // its caption fits already
  // The widest caption of the right-hand column, the All values button's, sets the width.
  const Rect allValues = PlaceOf(wide, Control::kAllValuesButton);
  EXPECT_EQ(allValues.width, 6 * 25 + 16);
  EXPECT_EQ(wide.client.width, allValues.x + allValues.width + 2);
  for (const Control spanning : {Control::kSlotGroup, Control::kPathEdit}) {
    const Rect place = PlaceOf(wide, spanning);
    EXPECT_EQ(place.x + place.width, wide.client.width - 2) << InfoOf(spanning).name;
  }
  EXPECT_EQ(PlaceOf(wide, Control::kBanner).width, wide.client.width);
  for (const Rect& place : wide.places) EXPECT_LE(place.x + place.width, wide.client.width);
}

// Controls side by side never overlap, however wide the captions: a label that runs into the
// next column moves that column, with its boxes, and the columns beside it.
TEST(LayOut, AGrownLabelMovesTheNextColumnWithItsBoxes) {
  const Layout layout = LayOut([](std::string_view caption) {
    return Size{caption == "Company Name / Название" ? 150 : 20, 13};
  });
  const Rect name = PlaceOf(layout, Control::kNameLabel);
  const int moved = name.x + name.width + 4 - InfoOf(Control::kResearchPointsLabel).place.x;
  ASSERT_GT(moved, 0);
  for (const Control right :
       {Control::kFansLabel, Control::kFansEdit, Control::kResearchPointsLabel,
        Control::kResearchPointsEdit, Control::kWriteButton})
    EXPECT_EQ(PlaceOf(layout, right).x, InfoOf(right).place.x + moved) << InfoOf(right).name;
  for (const Control left : {Control::kCashEdit, Control::kNameEdit, Control::kReadButton})
    EXPECT_EQ(PlaceOf(layout, left).x, InfoOf(left).place.x) << InfoOf(left).name;
  for (std::size_t a = 0; a < Controls().size(); ++a) {
    for (std::size_t b = a + 1; b < Controls().size(); ++b) {
      const Rect& p = layout.places[a];
      const Rect& q = layout.places[b];
      const bool container = Controls()[a].kind == ControlKind::kGroup;
      const bool overlap = p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height &&
                           q.y < p.y + p.height;
      EXPECT_FALSE(overlap && !container) << Controls()[a].name << " " << Controls()[b].name;
    }
  }
  EXPECT_EQ(layout.client.width, PlaceOf(layout, Control::kStaffButton).x +
                                     PlaceOf(layout, Control::kStaffButton).width + 2);
}

TEST(StaffKeyFilter, CellsTakeDigitsAndBackspaceOnly) {
  for (const char32_t typed : {U'0', U'9', U'\b'}) EXPECT_TRUE(PassesStaffKeyFilter(typed));
  for (const char32_t typed : {U'-', U'.', U'e', U' ', U'\x16', U'٣'})
    EXPECT_FALSE(PassesStaffKeyFilter(typed)) << static_cast<std::uint32_t>(typed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFilterTest,
    testing::Values(
        // Cash may be negative and fractional: the box takes what such numbers are written with.
        KeyCase{Control::kCashEdit, U'7', true}, KeyCase{Control::kCashEdit, U'.', true},
        KeyCase{Control::kCashEdit, U'-', true}, KeyCase{Control::kCashEdit, U'e', true},
        KeyCase{Control::kCashEdit, U'x', false}, KeyCase{Control::kCashEdit, U'\b', true},
        KeyCase{Control::kFansEdit, U'-', false},
        KeyCase{Control::kResearchPointsEdit, U'.', false},
        KeyCase{Control::kFansEdit, U'e', false},
        KeyCase{Control::kResearchPointsEdit, U'\x16', false},  // Ctrl+V
        KeyCase{Control::kCashEdit, U'\x01', true},             // Ctrl+A
        KeyCase{Control::kFansEdit, U'\x03', true},             // Ctrl+C
        KeyCase{Control::kCashEdit, U'\x02', false}, KeyCase{Control::kSpeedFactorEdit, U'.', true},
        KeyCase{Control::kResearchFactorEdit, U',', false}, KeyCase{Control::kNameEdit, U'Я', true},
        KeyCase{Control::kPathEdit, U'/', true}));

struct ArrowCase {
  const char* name;
  Control from;
  bool forward;
  std::set<Control> unable;  // controls that cannot take the focus
  std::optional<Control> expected;
  friend void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }
};

class ArrowTest : public testing::TestWithParam<ArrowCase> {};

TEST_P(ArrowTest, FollowsTheTabOrderSkippingAndWrapping) {
  const ArrowCase& c = GetParam();
  EXPECT_EQ(
      ArrowTarget(c.from, c.forward, [&](Control control) { return !c.unable.contains(control); }),
      c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowTest,
    testing::Values(ArrowCase{"Next", Control::kReadButton, true, {}, Control::kWriteButton},
                    ArrowCase{
                        "Previous", Control::kReadButton, false, {}, Control::kAllValuesButton},
                    ArrowCase{"SkipsWhatCannotTakeTheFocus",
                              Control::kOfflineRadio,
                              true,
                              {Control::kOnlineRadio},
                              Control::kMyPathCheck},
                    ArrowCase{"ToTheBanner", Control::kPathEdit, true, {}, Control::kBanner},
                    ArrowCase{"WrapsForward", Control::kBanner, true, {}, Control::kOfflineRadio},
                    ArrowCase{"WrapsBackSkippingTheHiddenPathBox",
                              Control::kBanner,
                              false,
                              {Control::kPathEdit},
                              Control::kStaffButton},
                    ArrowCase{"NotInTheOrder", Control::kCashLabel, true, {}, std::nullopt}));

TEST(SlotRules, TheLastCheckedBoxCountsAndEnteringOneUnchecksTheOthers) {
  EXPECT_EQ(CheckedSlot({true, false, false, false, false, false}), Slot::k1);
  EXPECT_EQ(CheckedSlot({true, false, true, false, false, false}), Slot::k3);
  EXPECT_EQ(CheckedSlot({false, false, false, false, true, false}), Slot::k5);
  EXPECT_EQ(CheckedSlot({false, false, false, true, false, true}), Slot::kAuto);
  EXPECT_EQ(CheckedSlot({}), std::nullopt);
  EXPECT_EQ(EnterSlotCheck({true, false, true, false, false, false}, 2),
            (SlotChecks{false, false, true, false, false, false}));
  // Entering an unchecked box leaves it to its own click.
  EXPECT_EQ(EnterSlotCheck({true, false, false, false, false, false}, 3), SlotChecks{});
}

// By the keyboard the six boxes are one stop, and the arrows move the tick round them.
TEST(SlotRules, TheSlotBoxesAreOneTabStopAndTheArrowsMoveTheTick) {
  const SlotChecks third{false, false, true, false, false, false};
  for (std::size_t i = 0; i < kSlotChecks.size(); ++i) {
    EXPECT_EQ(IsTabStop(kSlotChecks[i].first, false, third), i == 2) << i;
    EXPECT_EQ(IsTabStop(kSlotChecks[i].first, false, SlotChecks{}), i == 0) << i;
  }
  EXPECT_EQ(SlotArrowTarget(2, true), 3U);
  EXPECT_EQ(SlotArrowTarget(5, true), 0U);
  EXPECT_EQ(SlotArrowTarget(0, false), 5U);
  EXPECT_EQ(SlotBoxIndex(Control::kSlotAutoCheck), 5U);
  EXPECT_EQ(SlotBoxIndex(Control::kReadButton), std::nullopt);
}

TEST(WindowRules, StartStateTabStopsAndControls) {
  const WindowState start = WindowState::Initial();
  EXPECT_EQ(start.boxes, (PerField<std::string>{"0", "", "0", "0", "0.0", "0.0"}));
  EXPECT_EQ(start.slotChecks, (SlotChecks{true, false, false, false, false, false}));
  EXPECT_FALSE(start.onlineChecked);
  EXPECT_FALSE(start.myPathChecked);
  EXPECT_EQ(start.path, "Укажите тут путь к своему файлу сохранений!");
  EXPECT_TRUE(IsTabStop(Control::kOfflineRadio, false, start.slotChecks));
  EXPECT_FALSE(IsTabStop(Control::kOnlineRadio, false, start.slotChecks));
  EXPECT_TRUE(IsTabStop(Control::kOnlineRadio, true, start.slotChecks));
  EXPECT_TRUE(IsTabStop(Control::kReadButton, true, start.slotChecks));
  // The window's reading order: row by row, each from left to right.
  EXPECT_EQ(
      TabOrder(),
      (std::array<Control, 21>{
          Control::kOfflineRadio,       Control::kOnlineRadio,     Control::kMyPathCheck,
          Control::kSlot1Check,         Control::kSlot2Check,      Control::kSlot3Check,
          Control::kSlot4Check,         Control::kSlot5Check,      Control::kSlotAutoCheck,
          Control::kCashEdit,           Control::kFansEdit,        Control::kNameEdit,
          Control::kResearchPointsEdit, Control::kSpeedFactorEdit, Control::kResearchFactorEdit,
          Control::kAllValuesButton,    Control::kReadButton,      Control::kWriteButton,
          Control::kStaffButton,        Control::kPathEdit,        Control::kBanner}));
  for (std::size_t i = 0; i < Controls().size(); ++i)
    EXPECT_EQ(static_cast<std::size_t>(Controls()[i].control), i) << Controls()[i].name;
}

// A screen reader names every control the keyboard reaches: a value box by its label.
TEST(WindowRules, EveryControlTheKeyboardReachesHasAName) {
  for (const Control control : TabOrder())
    EXPECT_FALSE(AccessibleName(control).empty()) << InfoOf(control).name;
  EXPECT_EQ(AccessibleName(Control::kCashEdit), "Cash / Деньги");
  EXPECT_EQ(AccessibleName(Control::kSpeedFactorEdit), "Коэффициент скорости");
  EXPECT_EQ(AccessibleName(Control::kPathEdit), "My Path");
  EXPECT_EQ(AccessibleName(Control::kReadButton), "Read / Прочитать");
  EXPECT_EQ(LabelOf(Control::kReadButton), std::nullopt);
}

TEST(WindowRules, ReturnClicksThePushButtonsOnly) {
  for (const Control control : TabOrder()) {
    const bool pushButton = control == Control::kReadButton || control == Control::kWriteButton ||
                            control == Control::kStaffButton ||
                            control == Control::kAllValuesButton || control == Control::kBanner;
    EXPECT_EQ(ReturnClicks(control), pushButton) << InfoOf(control).name;
  }
}

// The commands, on a store named with My Path.
class PresenterTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateStore(path_, {{"slot_1", Utf16(test::kStudioSave)}});
    state_.myPathChecked = true;
    state_.path = path_;
  }
  // The state after the view showed an outcome's boxes.
  void ShowBoxes(const Outcome& outcome) {
    for (std::size_t i = 0; i < outcome.boxes.size(); ++i) {
      if (outcome.boxes[i]) state_.boxes[i] = *outcome.boxes[i];
    }
  }

  TempDir dir_;
  std::string path_ = dir_.File("store.localstorage");
  Presenter presenter_{test::HomeAt(dir_.path() / "home")};
  WindowState state_ = WindowState::Initial();
};

// A newer game's save is shown with its note and the mods it was made with; its Write is
// refused in the same words, and nothing changes.
TEST_F(PresenterTest, ANewerGamesSaveIsReadWithItsNoteAndNeverWritten) {
  std::string newer = test::kStudioSave;
  newer.insert(1, R"("version":9,)");
  newer.insert(newer.find(R"("company":{)") + 11, R"("mods":[{"id":"elves"}],)");
  Store(path_).SetValue("slot_1", Utf16(newer));
  const std::string before = test::ReadFileBytes(path_);
  const Outcome read = presenter_.Read(state_);
  ShowBoxes(read);
  ASSERT_TRUE(read.report);
  EXPECT_EQ(read.report->text, "DONE");
  EXPECT_EQ(read.report->details,
            "Read from " + path_ +
                "\nSlot 1's save was written by a newer version of the game: save format 9; this "
                "editor knows formats 1 to 8, so it changes nothing in it.\nSlot 1's save was made "
                "with the mod elves.");
  state_.boxes[kCashField] = "5";
  const Outcome refused = presenter_.Write(state_);
  ASSERT_TRUE(refused.report);
  EXPECT_EQ(refused.report->kind, Report::Kind::kFailure);
  EXPECT_NE(refused.report->text.find("so it changes nothing in it. Nothing was changed."),
            std::string::npos)
      << refused.report->text;
  EXPECT_EQ(test::ReadFileBytes(path_), before);
}

// A Write that would meet an achievement asks first and changes nothing; the answer gives
// it again: anyway, or with achievements off where the save knows the game's switch.
TEST_F(PresenterTest, AWriteThatMeetsAnAchievementAsksFirst) {
  std::string save = test::Replaced(test::kStudioSave, R"({"speedF")",
                                    R"({"experience":0,"qualityF":0.2,"speedF")");
  save.insert(1, R"("flags":{},)");
  Store(path_).SetValue("slot_1", Utf16(save));
  ShowBoxes(presenter_.Read(state_));
  const std::string before = test::ReadFileBytes(path_);
  const Outcome opened = presenter_.OpenStaff(state_);
  ASSERT_TRUE(opened.staff);
  StaffCells founder = CellsOf(opened.staff->at(0));
  founder[0] = "10";
  const Outcome asked = presenter_.WriteStaff(state_, {founder});
  ASSERT_TRUE(asked.achievementQuestion);
  EXPECT_EQ(asked.achievementQuestion->text,
            "This change meets Legend (a staff member at level 10): the game unlocks it on Steam "
            "as soon as its clock runs. Write it anyway?");
  EXPECT_TRUE(asked.achievementQuestion->offersTurnOff);
  EXPECT_FALSE(asked.report);
  EXPECT_FALSE(DialogCloses(asked));
  EXPECT_EQ(test::ReadFileBytes(path_), before);

  const Outcome off = presenter_.WriteStaff(state_, {founder}, AchievementAnswer::kTurnOff);
  ASSERT_TRUE(off.report);
  EXPECT_EQ(off.report->text, "DONE") << off.report->details;
  EXPECT_NE(off.report->details.find("Achievements are off for this save"), std::string::npos)
      << off.report->details;
  EXPECT_NE(
      ReadSlotText(test::At(path_), Slot::k1).save.find(R"("flags":{"achievementsDisabled":true})"),
      std::string::npos);
  // Off, the save meets none: nothing more is asked.
  state_.boxes[kCashField] = "5";
  const Outcome written = presenter_.Write(state_);
  EXPECT_FALSE(written.achievementQuestion);
  EXPECT_EQ(written.report->text, "DONE");
}

// A slot the game would refuse is read with the fault named, and its report offers Rescue, as
// the failure box of a save that is no JSON does; the Rescue dialog lists the copies, takes the
// one that loads, and its Write is undone as every change is.
TEST_F(PresenterTest, ASlotTheGameRefusesOffersRescue) {
  const std::string good = test::Loadable(test::kStudioSave);
  Store(path_).SetValue(
      "slot_1", Utf16(test::Replaced(good, R"("topics":[])", R"("topics":[{"id":"Elves"}])")));
  Store(path_).SetValue("slot_1L1", Utf16(good));
  const Outcome read = presenter_.Read(state_);
  ASSERT_TRUE(read.report);
  EXPECT_EQ(read.report->offersRescue, Slot::k1);
  EXPECT_NE(read.report->details.find("The game would not load Slot 1: company.topics[0]: "
                                      "\"Elves\" is no topic the game knows"),
            std::string::npos)
      << read.report->details;

  const Outcome opened = presenter_.OpenRescue(state_, Slot::k1);
  ASSERT_TRUE(opened.rescue) << (opened.report ? opened.report->text : "");
  const RescueChoice& choice = *opened.rescue;
  ASSERT_EQ(choice.copies.size(), 2U);
  EXPECT_EQ(choice.copies[0].rfind("store  ", 0), 0U) << choice.copies[0];
  ASSERT_EQ(choice.chosen, 1U);
  EXPECT_EQ(choice.copies[1].rfind("L1  \"Studio\", loads", 0), 0U) << choice.copies[1];
  EXPECT_NE(choice.changes.find("company.topics[0]: {\"id\":\"Elves\"} -> (none)"),
            std::string::npos)
      << choice.changes;
  // The copy the game loads, with its one mend ticked: what the mend does.
  const Outcome store = presenter_.PreviewRescue(state_, Slot::k1, 0, {});
  ASSERT_TRUE(store.rescue);
  ASSERT_EQ(store.rescue->mends.size(), 1U);
  EXPECT_NE(store.rescue->changes.find("add --mend to mend it"), std::string::npos)
      << store.rescue->changes;
  const Outcome mended = presenter_.PreviewRescue(state_, Slot::k1, 0, {true});
  EXPECT_NE(mended.rescue->changes.find("company.topics[0]:"), std::string::npos)
      << mended.rescue->changes;

  const std::string before = test::ReadFileBytes(path_);
  const Outcome written = presenter_.WriteRescue(state_, Slot::k1, 0, {true});
  ASSERT_TRUE(written.report);
  EXPECT_EQ(written.report->text, "DONE") << written.report->details;
  EXPECT_TRUE(written.report->offersUndo);
  EXPECT_EQ(written.report->details.rfind("Rescued Slot 1 (\"Studio\") from store\nMended "
                                          "company.topics[0]: removed",
                                          0),
            0U)
      << written.report->details;
  EXPECT_FALSE(presenter_.Read(state_).report->offersRescue);
  presenter_.Undo(state_);
  EXPECT_EQ(presenter_.Read(state_).report->offersRescue, Slot::k1);
  (void)before;
}

// A copy whose save meets achievements the target slot's did not asks as a Write does, without
// the switch (a copy changes nothing in the save but its slot).
TEST_F(PresenterTest, ACopyThatMeetsAnAchievementAsksFirst) {
  Store(path_).SetValue("slot_1", Utf16(test::Replaced(test::kStudioSave, R"({"speedF")",
                                                       R"({"qualityF":2,"speedF")")));
  const std::string before = test::ReadFileBytes(path_);
  const Outcome asked = presenter_.CopySlot(state_, Slot::k1, Slot::k2, false);
  ASSERT_TRUE(asked.achievementQuestion);
  EXPECT_FALSE(asked.achievementQuestion->offersTurnOff);
  EXPECT_EQ(asked.achievementQuestion->text.rfind("This change meets Legend", 0), 0U);
  EXPECT_EQ(test::ReadFileBytes(path_), before);
  const Outcome copied =
      presenter_.CopySlot(state_, Slot::k1, Slot::k2, false, AchievementAnswer::kGoOn);
  ASSERT_TRUE(copied.report);
  EXPECT_EQ(copied.report->text, "DONE") << copied.report->details;
}

// Read of a save cut in half fails with the sentence every door says, never DONE: the boxes
// keep what they showed, the report says so, and a Write needs a Read that works.
TEST_F(PresenterTest, ReadOfADamagedSaveFailsAndSaysWhatTheBoxesShow) {
  ShowBoxes(presenter_.Read(state_));
  const std::string cut = test::kStudioSave.substr(0, test::kStudioSave.size() / 2);
  Store(path_).SetValue("slot_1", Utf16(cut));
  const std::string before = ReadFileBytes(path_);
  const Outcome read = presenter_.Read(state_);
  ASSERT_TRUE(read.report);
  EXPECT_EQ(read.report->kind, Report::Kind::kFailure);
  EXPECT_EQ(read.report->text.rfind("Slot 1's save is damaged: the text ends too early", 0), 0U)
      << read.report->text;
  EXPECT_EQ(read.report->details, kNothingRead);
  EXPECT_EQ(read.boxes, PerField<std::optional<std::string>>{});
  state_.boxes[kCashField] = "5";
  const Outcome written = presenter_.Write(state_);
  EXPECT_EQ(written.report->kind, Report::Kind::kFailure);
  EXPECT_EQ(ReadFileBytes(path_), before);
}

// Undo over a slot the game saved since the Write refuses, and the window names no flag of
// the command line: it says what was kept instead.
TEST_F(PresenterTest, UndoOverLaterPlayRefusesWithoutACommandLineFlag) {
  const auto header = [](const std::string& date) {
    return Utf16(R"({"name":"Studio","cash":70000,"fans":1250,"currentWeek":1,"mods":[],"date":")" +
                 date + "\"}");
  };
  Store(path_).SetValue("1", header("2024-06-01T00:00:00.000Z"));
  ShowBoxes(presenter_.Read(state_));
  state_.boxes[kCashField] = "5";
  ASSERT_TRUE(presenter_.Write(state_).report->offersUndo);
  Store(path_).UpdateValue("1", header("2024-07-01T00:00:00.000Z"));  // the game saved since
  const Outcome undone = presenter_.Undo(state_);
  ASSERT_TRUE(undone.report);
  EXPECT_EQ(undone.report->kind, Report::Kind::kFailure);
  EXPECT_NE(undone.report->text.find("would throw that play away. Nothing was undone; the backup "),
            std::string::npos)
      << undone.report->text;
  EXPECT_EQ(undone.report->text.find("--"), std::string::npos) << undone.report->text;
}

TEST_F(PresenterTest, ReadFillsTheBoxesAndReportsTheFileRead) {
  Store(path_).SetValue("slot_1", Utf16(test::Loadable(test::kStudioSave)));
  const Outcome read = presenter_.Read(state_);
  EXPECT_EQ(read.boxes,
            (PerField<std::optional<std::string>>{"70000", "Studio", "1250", "42", "0.55", "0.5"}));
  ASSERT_TRUE(read.report);
  EXPECT_EQ(read.report->kind, Report::Kind::kDone);
  EXPECT_EQ(read.report->text, "DONE");
  EXPECT_EQ(read.report->details, "Read from " + path_);
  EXPECT_FALSE(read.report->offersUndo);
  EXPECT_EQ(read.offlineTip, "No Game Dev Tycoon save store found on this computer");
}

TEST_F(PresenterTest, WriteAfterReadOffersUndoAndUndoPutsTheSaveBack) {
  const Outcome refused = presenter_.Write(state_);
  ASSERT_TRUE(refused.report);
  EXPECT_EQ(refused.report->kind, Report::Kind::kFailure);
  EXPECT_EQ(refused.report->text, "Press Read first: the boxes hold no values read from slot 1.");

  ShowBoxes(presenter_.Read(state_));
  state_.boxes[kCashField] = "5";
  const Outcome written = presenter_.Write(state_);
  ASSERT_TRUE(written.report);
  EXPECT_EQ(written.report->text, "DONE");
  EXPECT_EQ(written.report->details.rfind("Cash: 70000 -> 5\nWritten: " + path_ + "\nBackup: ", 0),
            0U);
  EXPECT_TRUE(written.report->offersUndo);

  const Outcome undone = presenter_.Undo(state_);
  ASSERT_TRUE(undone.report);
  EXPECT_EQ(undone.report->details.rfind("Restored: " + path_ + "\nBackup: ", 0), 0U);
  EXPECT_EQ(undone.boxes[kCashField], "70000");
  EXPECT_EQ(ReadAllRows(path_).at(0).value, Utf16(test::kStudioSave));
  // A Write that changed nothing offers no Undo.
  ShowBoxes(undone);
  const Outcome unchanged = presenter_.Write(state_);
  EXPECT_EQ(unchanged.report->details, "Nothing changed in " + path_);
  EXPECT_FALSE(unchanged.report->offersUndo);

  // After a Write a box shows the value as stored: the digits a double keeps, not those typed;
  // and that counts as read, so writing again changes nothing.
  state_.boxes[kCashField] = "110267383.123457368";
  const Outcome precise = presenter_.Write(state_);
  EXPECT_EQ(precise.boxes[kCashField], "110267383.12345737");
  ShowBoxes(precise);
  EXPECT_EQ(presenter_.Write(state_).report->details, "Nothing changed in " + path_);
}

TEST_F(PresenterTest, MyPathsStartTextIsNoPathAndLongValuesAreCut) {
  state_.myPathChecked = true;
  state_.path = std::string(InfoOf(Control::kPathEdit).caption);
  const Outcome untouched = presenter_.Read(state_);
  ASSERT_TRUE(untouched.report);
  EXPECT_EQ(untouched.report->text, "Type the store's path into the My Path box first.");

  state_.path = path_;
  ShowBoxes(presenter_.Read(state_));
  state_.boxes[kCashField] = std::string(400, '9');
  const Outcome refused = presenter_.Write(state_);
  ASSERT_TRUE(refused.report);
  EXPECT_EQ(refused.report->text, "Out of range for cash: \"" + std::string(59, '9') +
                                      "\xE2\x80\xA6" + std::string(29, '9') +
                                      "\" is beyond ±1.7976931348623157e308, the largest number "
                                      "the game holds. Nothing was changed.");
  // A file's path is never cut, however long: the player needs it whole.
  const std::string deep = "/" + std::string(120, 'd') + "/store.localstorage";
  EXPECT_EQ(WithLongWordsCut("Cannot read \"" + deep + "\""), "Cannot read \"" + deep + "\"");
}

TEST_F(PresenterTest, FailuresComeBackAsReportsWithTheFullStopRule) {
  state_.path = dir_.File("missing");
  const Outcome read = presenter_.Read(state_);
  ASSERT_TRUE(read.report);
  EXPECT_EQ(read.report->kind, Report::Kind::kFailure);
  EXPECT_EQ(read.report->text, "The store file \"" + state_.path + "\" does not exist.");
  EXPECT_EQ(read.boxes, PerField<std::optional<std::string>>{});

  // The library's own words stay out of the message, so that both windows word a refusal
  // alike: they are the report's cause, shown on request.
  const std::string notAStore = dir_.File("not-a-store");
  std::ofstream(notAStore, std::ios::binary) << std::string(4096, 'x');
  state_.path = notAStore;
  const Outcome damaged = presenter_.Read(state_);
  ASSERT_TRUE(damaged.report);
  EXPECT_EQ(damaged.report->text.rfind("\"" + notAStore + "\" is not a save store", 0), 0U)
      << damaged.report->text;
  EXPECT_EQ(damaged.report->text.find("SQLite:"), std::string::npos) << damaged.report->text;
  EXPECT_EQ(damaged.report->cause.rfind("SQLite: ", 0), 0U) << damaged.report->cause;

  // Without a slot nothing is done, and each button says so; the Offline source's store is
  // still looked for first.
  state_.path = path_;
  state_.slotChecks = {};
  for (const Outcome& none :
       {presenter_.Read(state_), presenter_.Write(state_), presenter_.OpenStaff(state_)}) {
    ASSERT_TRUE(none.report);
    EXPECT_EQ(none.report->text, std::string(kNoSlotTicked) + ".");
  }
  state_.myPathChecked = false;
  const Outcome offline = presenter_.Read(state_);
  ASSERT_TRUE(offline.report);
  EXPECT_EQ(offline.report->text.rfind("No Game Dev Tycoon save store found. Looked in:\n", 0), 0U);
  // The way out in the window's own words: no command-line flag.
  EXPECT_TRUE(offline.report->text.ends_with("\nName the store file with My Path."))
      << offline.report->text;
  EXPECT_EQ(offline.report->text.find("--"), std::string::npos);
}

TEST_F(PresenterTest, SlotTipsFollowTheChosenStore) {
  std::filesystem::remove(path_);
  CreateStore(path_, {{"slot_1", Utf16(test::kStudioSave)},
                      {"1", Utf16(R"({"name":"Studio","cash":70000,"fans":1250,)"
                                  R"("currentWeek":49.5,"date":"2024-06-18T03:53:37.777Z"})")}});
  const Outcome tips = presenter_.SlotTips(state_);
  ASSERT_TRUE(tips.slotTips);
  EXPECT_EQ((*tips.slotTips)[0],
            "Studio\nCash: 70000\nFans: 1250\nYear 2, month 1, week 2\nSaved "
            "2024-06-18T03:53:37.777Z");
  EXPECT_EQ((*tips.slotTips)[5], "No save");
  EXPECT_FALSE(tips.report);
  // A store that is not there has no tooltips, and reports nothing until a command.
  state_.path = dir_.File("missing");
  const Outcome none = presenter_.SlotTips(state_);
  ASSERT_TRUE(none.slotTips);
  EXPECT_EQ((*none.slotTips)[0], "");
  EXPECT_FALSE(none.report);
}

TEST_F(PresenterTest, StaffOnlyAfterAReadAndWrittenThroughTheWrite) {
  const Outcome refused = presenter_.OpenStaff(state_);
  EXPECT_FALSE(refused.staff);
  ASSERT_TRUE(refused.report);
  EXPECT_EQ(refused.report->text, "Press Read first: the boxes hold no values read from slot 1.");

  ShowBoxes(presenter_.Read(state_));
  const Outcome opened = presenter_.OpenStaff(state_);
  ASSERT_TRUE(opened.staff);
  ASSERT_EQ(opened.staff->size(), 1U);
  std::vector<StaffCells> rows{CellsOf(opened.staff->at(0))};
  EXPECT_EQ(rows[0], (StaffCells{"1", "", "", "275", "250"}));

  // A refused cell keeps the dialog open and is named, whatever else the rows change; the
  // store stays as it was.
  const std::string before = ReadFileBytes(path_);
  rows[0][4] = "300";
  for (const auto& [cell, text, message] :
       {std::tuple{StaffCell{0, 3}, "x",
                   "Not a whole number for the speed of staff member 0: \"x\""},
        {StaffCell{0, 0}, "16", "Out of range for level: 16 is not from 1 to 15."},
        {StaffCell{0, 4}, "1000001",
         "Out of range for research: 1000001 is not a whole number of points from 1 to "
         "1000000."},
        {StaffCell{0, 4}, "0", "Out of range for research: \"0\" is not above 0."}}) {
    std::vector<StaffCells> refusedRows = rows;
    refusedRows[0][cell.column] = text;
    const Outcome bad = presenter_.WriteStaff(state_, refusedRows);
    ASSERT_TRUE(bad.report);
    EXPECT_EQ(bad.report->text, message);
    EXPECT_EQ(bad.refusedCell, cell);
    EXPECT_FALSE(DialogCloses(bad));
  }
  EXPECT_EQ(ReadFileBytes(path_), before);

  // Spaces around a number are no part of it, whichever view typed them; "250 " is as shown.
  rows[0][3] = " 400\t";
  rows[0][4] = "250 ";
  const Outcome written = presenter_.WriteStaff(state_, rows);
  ASSERT_TRUE(written.report);
  EXPECT_EQ(written.report->text, "DONE");
  EXPECT_TRUE(DialogCloses(written));
  EXPECT_FALSE(written.refusedCell);
  EXPECT_TRUE(written.report->offersUndo);
  EXPECT_EQ(ReadSlotStaff({path_, std::nullopt}, Slot::k1).at(0).points[kSpeed], 400);
  EXPECT_EQ(written.report->details.find("research"), std::string::npos) << written.report->details;
}

}  // namespace
}  // namespace quillmarch::window

namespace quillmarch::window {
namespace {

TEST(SlotMenu, CopiesGoToTheOtherNumberedSlots) {
  EXPECT_EQ(CopyTargets(Slot::k1), (std::vector<Slot>{Slot::k2, Slot::k3, Slot::k4, Slot::k5}));
  EXPECT_EQ(CopyTargets(Slot::kAuto),
            (std::vector<Slot>{Slot::k1, Slot::k2, Slot::k3, Slot::k4, Slot::k5}));
  EXPECT_EQ(SlotCaption(Slot::k4), "Slot 4");
}

class SlotMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    // An import takes only a save the game loads.
    CreateStore(path_, {{"slot_1", Utf16(test::Loadable(test::kStudioSave))}});
    state_.myPathChecked = true;
    state_.path = path_;
  }
  bool Holds(Slot slot) const {
    return !SummariseSlots({path_, std::nullopt}).at(static_cast<std::size_t>(slot)).empty;
  }

  TempDir dir_;
  std::string path_ = dir_.File("store.localstorage");
  Presenter presenter_{test::HomeAt(dir_.path() / "home")};
  WindowState state_ = WindowState::Initial();
};

// A copy reports what went where and offers Undo, which empties the slot again; over a save it
// asks first and changes nothing until told to replace.
TEST_F(SlotMenuTest, CopyAsksBeforeReplacingAndUndoEmptiesTheSlotAgain) {
  // A header of its own, which a copy keeps (one without gets a new date each time).
  Store(path_).SetValue("1", Utf16(R"({"name":"Studio","cash":70000,"fans":1250,)"
                                   R"("date":"2024-06-18T03:53:37.777Z"})"));
  const Outcome copied = presenter_.CopySlot(state_, Slot::k1, Slot::k2, false);
  ASSERT_TRUE(copied.report);
  EXPECT_EQ(copied.report->text, "DONE");
  EXPECT_TRUE(copied.report->details.starts_with("Copied Slot 1 (\"Studio\") into Slot 2\n"))
      << copied.report->details;
  EXPECT_TRUE(copied.report->offersUndo);
  EXPECT_TRUE(copied.slotTips);
  EXPECT_TRUE(Holds(Slot::k2));

  // The same copy again: slot 2 holds this save already, so nothing is asked or written.
  std::string before = ReadFileBytes(path_);
  const Outcome again = presenter_.CopySlot(state_, Slot::k1, Slot::k2, false);
  ASSERT_TRUE(again.report);
  EXPECT_EQ(again.report->text, "Nothing to change: slot 2 already holds these values.");
  EXPECT_FALSE(again.replaceQuestion);
  EXPECT_EQ(ReadFileBytes(path_), before);

  // Over another save, it asks.
  FieldEdits cash;
  cash[kCashField] = "1";
  WriteSlot(test::At(path_), Slot::k2, cash, dir_.File("other-backups"));
  before = ReadFileBytes(path_);
  const Outcome asked = presenter_.CopySlot(state_, Slot::k1, Slot::k2, false);
  EXPECT_FALSE(asked.report);
  EXPECT_EQ(asked.replaceQuestion,
            "Slot 2 holds \"Studio\". Replace it? A backup is taken first, and Undo puts it back.");
  EXPECT_EQ(ReadFileBytes(path_), before);

  const Outcome undone = presenter_.Undo(state_);
  ASSERT_TRUE(undone.report);
  EXPECT_EQ(undone.report->kind, Report::Kind::kDone) << undone.report->text;
  EXPECT_FALSE(Holds(Slot::k2));
}

TEST_F(SlotMenuTest, ExportThenImportIntoAnotherSlot) {
  // The dialog proposes the company's file in the home folder, or in its Documents where
  // that is there; an empty slot is refused before any dialog.
  const std::string home = (dir_.path() / "home").string();
  EXPECT_EQ(presenter_.StartExport(state_, Slot::k1).suggested, home + "/Studio-slot1.gdtsave");
  std::filesystem::create_directories(dir_.path() / "home" / "Documents");
  EXPECT_EQ(presenter_.StartExport(state_, Slot::k1).suggested,
            home + "/Documents/Studio-slot1.gdtsave");
  EXPECT_EQ(presenter_.ImportFolder(), home + "/Documents");
  const Presenter::ExportStart empty = presenter_.StartExport(state_, Slot::k3);
  ASSERT_TRUE(empty.refusal);
  EXPECT_EQ(empty.refusal->kind, Report::Kind::kFailure);
  EXPECT_EQ(empty.refusal->text.rfind("Slot 3 holds no save", 0), 0U) << empty.refusal->text;

  // The file dialog has asked before a file is replaced: the window's Export replaces it.
  const std::string file = dir_.File("studio.gdtsave");
  std::ofstream(file) << "an older file";
  const Outcome exported = presenter_.ExportSlot(state_, Slot::k1, file);
  ASSERT_TRUE(exported.report);
  EXPECT_EQ(exported.report->details,
            "Exported Slot 1 (\"Studio\") with 0 level snapshots\nWritten: " + file);
  const Outcome imported = presenter_.ImportSlot(state_, file, Slot::k5, false);
  ASSERT_TRUE(imported.report);
  EXPECT_EQ(imported.report->text, "DONE");
  EXPECT_TRUE(Holds(Slot::k5));
  const Outcome foreign = presenter_.ImportSlot(state_, path_, Slot::k3, false);
  ASSERT_TRUE(foreign.report);
  EXPECT_EQ(foreign.report->kind, Report::Kind::kFailure);
  EXPECT_FALSE(Holds(Slot::k3));
}

// The window puts back a change that was cut short before it reads any store, and says so;
// with nothing to put back it says nothing.
TEST(PresenterStart, PutsBackAnInterruptedChangeAndSaysSo) {
  const TempDir dir;
  const Environment home = test::HomeAt(dir.path() / "home");
  EXPECT_FALSE(Presenter(home).Start().report);

  const std::string store = dir.File("store.localstorage");
  CreateStore(store, {{"slot_1", Utf16(test::kStudioSave)}});
  const std::string edited = Utf16(test::Replaced(test::kStudioSave, "70000", "5"));
  // A Write killed after the store's commit, before its journal went.
  CreateBackup(BackupRoot(home), Slot::k1, BackupReason::kWrite,
               {{BackupFile::Kind::kStore, "store", store, ""}}, std::nullopt,
               [&](const Backup& backup) {
                 return JournalText(
                     {backup.files[0].originalPath, {{"slot_1", Fingerprint::Of(edited)}}, {}});
               });
  Store(store).SetValue("slot_1", edited);

  const Outcome started = Presenter(home).Start();
  ASSERT_TRUE(started.report);
  EXPECT_TRUE(started.report->text.starts_with("A change to slot 1 of \"" + store + "\" on "))
      << started.report->text;
  EXPECT_TRUE(started.report->text.ends_with(
      "was interrupted; every copy of the slot was put back as it was before it."));
  EXPECT_EQ(ReadSlot({store}, Slot::k1).values[kCashField], "70000");
  EXPECT_TRUE(ListBackups(BackupRoot(home)).empty());
}

// A change that cannot be put back either (its backup lost the store's copy) leaves copies that
// may disagree: a Read refuses the store, saying which copy the game loads, and reads nothing.
TEST(PresenterStart, AChangeThatCannotBePutBackStopsEveryRead) {
  const TempDir dir;
  const Environment home = test::HomeAt(dir.path() / "home");
  const std::string store = dir.File("store.localstorage");
  CreateStore(store, {{"slot_1", Utf16(test::kStudioSave)}});
  const std::string edited = Utf16(test::Replaced(test::kStudioSave, "70000", "5"));
  const Backup backup = CreateBackup(
      BackupRoot(home), Slot::k1, BackupReason::kWrite,
      {{BackupFile::Kind::kStore, "store", store, ""}}, std::nullopt, [&](const Backup& made) {
        return JournalText({made.files[0].originalPath, {{"slot_1", Fingerprint::Of(edited)}}, {}});
      });
  Store(store).SetValue("slot_1", edited);
  std::filesystem::remove(CopyPath(backup, backup.files[0]));

  Presenter presenter(home);
  const Outcome started = presenter.Start();
  ASSERT_TRUE(started.report);
  EXPECT_NE(started.report->text.find("could not be put back"), std::string::npos)
      << started.report->text;
  WindowState state = WindowState::Initial();
  state.myPathChecked = true;
  state.path = store;
  const Outcome read = presenter.Read(state);
  ASSERT_TRUE(read.report);
  EXPECT_EQ(read.report->kind, Report::Kind::kFailure);
  EXPECT_NE(read.report->text.find("is not put back yet"), std::string::npos) << read.report->text;
  EXPECT_NE(read.report->text.find("and the game loads the store's copy."), std::string::npos)
      << read.report->text;
}

}  // namespace
}  // namespace quillmarch::window

namespace quillmarch::window {
namespace {

using test::kLoadableSave;

struct FilterCase {
  std::string name;
  std::string needle;
  std::vector<std::string> paths;  // the rows kept
  friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

class AllValuesFilter : public testing::TestWithParam<FilterCase> {};

// Every row of the tree, each container opened, in the text's order.
std::vector<std::size_t> EveryRow(const ValueTree& tree, std::size_t id = ValueTree::kRoot) {
  std::vector<std::size_t> rows{id};
  for (const std::size_t child : tree.Children(id)) {
    const std::vector<std::size_t> below = EveryRow(tree, child);
    rows.insert(rows.end(), below.begin(), below.end());
  }
  return rows;
}

// The search box keeps each row whose key or value holds the text, with the rows above it, all
// open; with none, the save and its top rows show, each container closed ("+").
TEST_P(AllValuesFilter, KeepsMatchesAndTheRowsAboveThem) {
  const AllValues shown = AllValuesOf(R"({"a":{"Cash":1,"b":[{"x":"Big cash"},2]},"c":3})");
  std::vector<std::string> paths;
  for (const ShownRow& row : ShownRows(shown.tree, GetParam().needle))
    paths.push_back(PathOf(shown.tree.Node(row.id)) + (row.closed ? "+" : ""));
  EXPECT_EQ(paths, GetParam().paths);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AllValuesFilter,
    testing::Values(
        FilterCase{"Empty", "", {"", "a+", "c"}},
        FilterCase{"KeyOrValueInAnyCase", "CASH", {"", "a", "a.Cash", "a.b", "a.b[0]", "a.b[0].x"}},
        FilterCase{"NumberValue", "3", {"", "c"}}, FilterCase{"Nothing", "zzz", {}}),
    [](const testing::TestParamInfo<FilterCase>& test) { return test.param.name; });

// Each row's columns and what its editor takes, by kind.
TEST(AllValuesDialog, RowsAndTheirEditors) {
  const AllValues shown = AllValuesOf(
      R"({"n":"A \"b\"","c":12,"f":0.5,"ok":true,"s":[{"name":"Ann"},{"x":1}],"o":{}})");
  std::vector<std::vector<std::string>> rows;
  for (const std::size_t id : EveryRow(shown.tree)) {
    const TreeRow row = RowOf(shown.tree.Node(id));
    rows.push_back({row.name, row.kind, row.value, row.editText, row.editable ? "edit" : "-"});
  }
  const std::vector<std::vector<std::string>> expected{
      {"(the save)", "object, 6 members", "", "", "-"},
      {"n", "text", "\"A \"b\"\"", "A \"b\"", "edit"},
      {"c", "number", "12", "12", "edit"},
      {"f", "number", "0.5", "0.5", "edit"},
      {"ok", "true/false", "true", "true", "edit"},
      {"s", "array, 2 elements", "Ann", "", "-"},
      {"[0]", "object, 1 member", "", "", "-"},
      {"name", "text", "\"Ann\"", "Ann", "edit"},
      {"[1]", "object, 1 member", "", "", "-"},
      {"x", "number", "1", "1", "edit"},
      {"o", "object, 0 members", "", "", "-"}};
  EXPECT_EQ(rows, expected);

  const JsonNode& whole = shown.tree.Node(*shown.tree.Find("c"));
  const JsonNode& fraction = shown.tree.Node(*shown.tree.Find("f"));
  const JsonNode& text = shown.tree.Node(*shown.tree.Find("n"));
  for (const char32_t typed : {U'7', U'-', U'\b', U'\x03'}) {
    EXPECT_TRUE(PassesValueKeyFilter(whole, typed));
    EXPECT_TRUE(PassesValueKeyFilter(fraction, typed));
  }
  for (const char32_t typed : {U'.', U'e', U'+'}) {
    EXPECT_FALSE(PassesValueKeyFilter(whole, typed));
    EXPECT_TRUE(PassesValueKeyFilter(fraction, typed));
  }
  for (const char32_t typed : {U'x', U' ', U'\x16'}) {
    EXPECT_FALSE(PassesValueKeyFilter(whole, typed));
    EXPECT_TRUE(PassesValueKeyFilter(text, typed));
  }
  // A typed value shows in the form every value shows in: a text in its quotation marks.
  EXPECT_EQ(TypedShown(text, "Nova"), "\"Nova\"");
  EXPECT_EQ(TypedShown(text, "\"Nova\""), "\"Nova\"");
  EXPECT_EQ(TypedShown(whole, "12"), "12");
}

// Rows are made as they are opened: the dialog opens on the save's top rows alone; a value
// deep down is found with the rows above it, which a view opens to show it; a container the
// game ignores opens on its own members, which no path names.
TEST(AllValuesDialog, RowsAreMadeAsTheyAreOpened) {
  const AllValues shown = AllValuesOf(R"({"a":{"b":[1,{"c":2}]},"d":{"x":1},"d":{"y":2}})");
  const ValueTree& tree = shown.tree;
  const std::vector<ShownRow> top = ShownRows(tree, "");
  ASSERT_EQ(top.size(), 4U);
  EXPECT_TRUE(top[1].closed);
  EXPECT_FALSE(tree.Listed(top[1].id));
  EXPECT_TRUE(tree.Node(top[2].id).shadowed);

  const std::optional<std::size_t> c = tree.Find("a.b[1].c");
  ASSERT_TRUE(c);
  std::vector<std::string> above;
  for (const std::size_t row : RowsAbove(tree, *c)) above.push_back(PathOf(tree.Node(row)));
  EXPECT_EQ(above, (std::vector<std::string>{"", "a", "a.b", "a.b[1]"}));

  const std::vector<ShownRow> ignored = OpenedRows(tree, top[2].id);
  ASSERT_EQ(ignored.size(), 1U);
  EXPECT_EQ(PathOf(tree.Node(ignored[0].id)), "d.x");
  EXPECT_TRUE(tree.Node(ignored[0].id).shadowed);
  EXPECT_FALSE(tree.Find("d.x"));
  EXPECT_EQ(tree.Find("d.y"), OpenedRows(tree, top[3].id)[0].id);
  EXPECT_FALSE(tree.Find("a.zz"));
  EXPECT_FALSE(tree.Find("not a [path"));
}

// The All values form refuses what each value's rule refuses, in the words write and set use
// (tests/support/RuleCases.h), naming the value it marks.
TEST(AllValuesDialog, RefusesByTheSameRulesAsEveryDoor) {
  const AllValues shown = AllValuesOf(test::kRuleCaseSave);
  for (const test::RuleCase& c : test::kRuleCases) {
    AllValuesEdits edits;
    edits.values = {{std::string(c.path), std::string(c.value)}};
    std::optional<RefusedValue> refused;
    EXPECT_THROW(SaveEditsOf(shown, edits, refused), Failure) << c.path;
    EXPECT_EQ(refused, (RefusedValue{std::string(c.path), std::string(c.refusal)})) << c.path;
  }
}

// A member written twice is listed twice, the one the game ignores greyed and never edited;
// its path names the member that counts, and a value typed there goes to that one.
TEST(AllValuesDialog, AShadowedTwinIsShownAsSuchAndNeverEdited) {
  const AllValues shown = AllValuesOf(R"({"company":{"cash":1,"fans":2,"cash":3}})");
  const std::vector<std::size_t> rows = EveryRow(shown.tree);
  ASSERT_EQ(rows.size(), 5U);
  EXPECT_EQ(RowOf(shown.tree.Node(rows[1])).kind, "object, 2 members");
  const TreeRow dead = RowOf(shown.tree.Node(rows[2]));
  EXPECT_TRUE(dead.shadowed);
  EXPECT_FALSE(dead.editable);
  EXPECT_EQ(dead.kind, "number, ignored: a later member of this name counts");
  EXPECT_TRUE(RowOf(shown.tree.Node(rows[4])).editable);
  EXPECT_EQ(shown.tree.Find("company.cash"), rows[4]);
  AllValuesForm form = FormOf(shown);
  form.typed[rows[4]] = "7";
  const AllValuesEdits edits = EditsOf(shown, form);
  ASSERT_EQ(edits.values.size(), 1U);
  EXPECT_EQ(edits.values[0].path, "company.cash");
}

TEST(AllValuesDialog, NamedValuesListsAndARefusedValue) {
  const AllValues shown = AllValuesOf(kLoadableSave);
  // The named values, a row each: the hype of the game in development, and the next game's,
  // 0 until the game adds it.
  ASSERT_EQ(shown.named.size(), kNamedValues.size());
  EXPECT_EQ(shown.named[0].value, "2");
  EXPECT_EQ(shown.named[1].value, "0");
  EXPECT_NE(std::find(shown.choices.platforms.begin(), shown.choices.platforms.end(),
                      UnlockChoice{"TES", false}),
            shown.choices.platforms.end());
  const AllValues idle = AllValuesOf(R"({"company":{"topics":1}})");  // lists damaged
  EXPECT_FALSE(idle.named[0].value);
  EXPECT_NE(idle.named[0].refusal.find("no game in development"), std::string::npos);
  EXPECT_EQ(RefusalControlOf(kNamedValues[0]), "hypeRefusal");
  EXPECT_TRUE(idle.choices.topics.empty());
  EXPECT_EQ(EveryRow(idle.tree).size(), 3U);

  std::optional<RefusedValue> refused;
  AllValuesEdits edits;
  edits.values = {{"company.cash", "20"}, {"company.fans", "1.5"}};
  EXPECT_THROW(SaveEditsOf(shown, edits, refused), Failure);
  EXPECT_EQ(refused, (RefusedValue{"company.fans",
                                   "Out of range for fans: \"1.5\" is not a whole number of 0 "
                                   "or more"}));
  edits.values = {{"company.staff", "[]"}};
  EXPECT_THROW(SaveEditsOf(shown, edits, refused), Failure);
  EXPECT_EQ(refused->path, "company.staff");
}

// Only what the player changed becomes an edit: a row typed back to its value, a held id or an
// untouched hype box asks for nothing.
TEST(AllValuesDialog, TheFormGivesOnlyWhatChanged) {
  const AllValues shown = AllValuesOf(kLoadableSave);
  AllValuesForm form = FormOf(shown);
  EXPECT_EQ(form.named[0], "2");
  EXPECT_TRUE(EditsOf(shown, form).values.empty());
  const auto rowOf = [&](std::string_view path) { return shown.tree.Find(path).value(); };
  form.typed[rowOf("company.cash")] = "10";    // as it was
  form.typed[rowOf("company.name")] = "Nova";  // a text, typed plain
  form.typed[rowOf("company.staff")] = "[]";   // no row the player edits
  form.named[1] = "40";
  for (std::size_t i = 0; i < shown.choices.platforms.size(); ++i) form.platforms[i] = true;
  const AllValuesEdits edits = EditsOf(shown, form);
  ASSERT_EQ(edits.values.size(), 1U);
  EXPECT_EQ(edits.values[0].path, "company.name");
  EXPECT_EQ(edits.values[0].text, "Nova");
  EXPECT_EQ(edits.named, (std::vector<std::optional<std::string>>{std::nullopt, "40"}));
  // PC is held already; G64 is released by the save's date, as TES is.
  EXPECT_EQ(edits.platforms, (std::vector<std::string>{"G64", "TES"}));
}

class AllValuesTest : public PresenterTest {
 protected:
  void SetUp() override {
    CreateStore(path_, {{"slot_1", Utf16(kLoadableSave)}});
    state_.myPathChecked = true;
    state_.path = path_;
  }
};

// Every edit of the dialog is one change: one backup, the report naming each, and one Undo.
TEST_F(AllValuesTest, OnlyAfterAReadAndWrittenAsOneChangeThatUndoPutsBack) {
  const Outcome refused = presenter_.OpenAllValues(state_);
  EXPECT_FALSE(refused.allValues);
  ASSERT_TRUE(refused.report);
  EXPECT_EQ(refused.report->text, "Press Read first: the boxes hold no values read from slot 1.");

  ShowBoxes(presenter_.Read(state_));
  const Outcome opened = presenter_.OpenAllValues(state_);
  ASSERT_TRUE(opened.allValues);
  const std::string before = ReadFileBytes(path_);

  AllValuesEdits edits;
  edits.values = {{"company.staff[0].name", "Bo"}, {"company.cash", "x"}};
  const Outcome bad = presenter_.WriteAllValues(state_, edits);
  EXPECT_EQ(bad.refusedValue->path, "company.cash");
  EXPECT_EQ(bad.report->kind, Report::Kind::kFailure);
  EXPECT_EQ(ReadFileBytes(path_), before);

  edits.values = {{"company.staff[0].name", "Bo"}};
  edits.named = {"300", std::nullopt};
  edits.research = {"AI"};
  edits.platforms = {"TES"};
  const Outcome written = presenter_.WriteAllValues(state_, edits);
  ASSERT_TRUE(written.report);
  EXPECT_EQ(written.report->text, "DONE") << written.report->details;
  EXPECT_TRUE(written.report->offersUndo);
  for (const char* line :
       {"company.staff[0].name: \"Ann\" -> \"Bo\"", "company.currentGame.hypePoints: 2 -> 300",
        "Unlocked research done: AI", "Unlocked licence: TES"})
    EXPECT_NE(written.report->details.find(line), std::string::npos) << written.report->details;
  EXPECT_EQ(ListBackups(BackupRoot(test::HomeAt(dir_.path() / "home"))).size(), 1U);

  // A load check refusal names the value and writes nothing.
  edits = {};
  edits.values = {{"version", "9"}};
  const std::string afterWrite = ReadFileBytes(path_);
  const Outcome unloadable = presenter_.WriteAllValues(state_, edits);
  EXPECT_NE(unloadable.report->text.find("Out of range for save format: \"9\""), std::string::npos)
      << unloadable.report->text;
  EXPECT_EQ(unloadable.report->text.find("--"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(path_), afterWrite);

  ASSERT_EQ(presenter_.Undo(state_).report->kind, Report::Kind::kDone);
  EXPECT_EQ(ReadAllRows(path_).at(0).value, Utf16(kLoadableSave));
}

// After a change of the dialogs, the six boxes show the save as it is now, and a Write after
// it sends only what the player changes next: nothing is written back over the change.
TEST_F(AllValuesTest, TheBoxesShowTheSaveAfterEveryChange) {
  ShowBoxes(presenter_.Read(state_));
  ASSERT_TRUE(presenter_.OpenAllValues(state_).allValues);
  AllValuesEdits edits;
  edits.values = {{"company.cash", "-5000.75"}, {"company.staff[0].speedF", "1.5"}};
  const Outcome written = presenter_.WriteAllValues(state_, edits);
  ASSERT_EQ(written.report->text, "DONE") << written.report->details;
  EXPECT_EQ(written.boxes[kCashField], "-5000.75");
  EXPECT_EQ(written.boxes[kSpeedFactorField], "1.5");
  ShowBoxes(written);

  // The Staff dialog's change too: the founder's research factor shows its new value.
  const Outcome opened = presenter_.OpenStaff(state_);
  ASSERT_TRUE(opened.staff);
  StaffCells founder = CellsOf(opened.staff->at(0));
  founder[4] = "1000";  // research: 1000 points, a factor of 2
  const Outcome staff = presenter_.WriteStaff(state_, {founder});
  ASSERT_EQ(staff.report->text, "DONE") << staff.report->details;
  EXPECT_EQ(staff.boxes[kResearchFactorField], "2");
  ShowBoxes(staff);

  const Outcome again = presenter_.Write(state_);
  ASSERT_TRUE(again.report);
  EXPECT_NE(again.report->details.find("Nothing changed"), std::string::npos)
      << again.report->details;
  EXPECT_EQ(presenter_.Read(state_).boxes[kCashField], "-5000.75");

  // A cash typed as the box takes it, with its sign and fraction, is written as typed.
  state_.boxes[kCashField] = "-1234.5";
  ASSERT_EQ(presenter_.Write(state_).report->text, "DONE");
  EXPECT_EQ(presenter_.Read(state_).boxes[kCashField], "-1234.5");
}

}  // namespace
}  // namespace quillmarch::window

namespace quillmarch::window {
namespace {

// History lists only the backups of its slot of the chosen store, and restores no other: a
// backup of another slot, or of another store, named by its ID, is refused and changes nothing.
TEST_F(PresenterTest, HistoryKeepsToItsSlotAndStore) {
  const std::string other = dir_.File("other.localstorage");
  CreateStore(other, {{"slot_1", Utf16(test::Loadable(test::kStudioSave))}});
  Store(path_).SetValue("slot_1", Utf16(test::Loadable(test::kStudioSave)));
  Store(path_).SetValue("slot_2", Utf16(test::Loadable(test::kStudioSave)));
  const Environment home = test::HomeAt(dir_.path() / "home");
  const auto write = [&](const std::string& store, Slot slot, const char* cash) {
    SaveEdits edits;
    edits.fields[kCashField] = cash;
    return *WriteSlot(test::At(store), slot, edits, BackupRoot(home)).backup;
  };
  const Backup mine = write(path_, Slot::k1, "1");
  const Backup otherSlot = write(path_, Slot::k2, "2");
  const Backup otherStore = write(other, Slot::k1, "3");

  const Outcome opened = presenter_.OpenHistory(state_, Slot::k1);
  ASSERT_TRUE(opened.history) << (opened.report ? opened.report->text : "");
  ASSERT_EQ(opened.history->entries.size(), 1U);
  EXPECT_EQ(opened.history->entries[0].id, mine.id);
  EXPECT_EQ(presenter_.OpenHistory(state_, Slot::k3).history->entries.size(), 0U);

  const std::string before = test::ReadFileBytes(path_);
  for (const Backup& foreign : {otherSlot, otherStore}) {
    const Outcome refused = presenter_.RestoreFromHistory(state_, Slot::k1, foreign.id);
    ASSERT_TRUE(refused.report) << foreign.id;
    EXPECT_EQ(refused.report->kind, Report::Kind::kFailure);
    EXPECT_EQ(refused.report->text.rfind("There is no backup \"" + foreign.id + "\" of Slot 1", 0),
              0U)
        << refused.report->text;
  }
  EXPECT_EQ(test::ReadFileBytes(path_), before);
}

}  // namespace
}  // namespace quillmarch::window
