// The window's sequences between presenter calls, driven through a fake view whose answers a
// test sets: the questions asked, the dialogs run, the reports shown, what each leads to.
#include "window/Controller.h"

#include <gtest/gtest.h>

#include <deque>

#include "TestSupport.h"
#include "operations/ReadSlot.h"
#include "store/Store.h"

namespace quillmarch::window {
namespace {

using test::TempDir;
using test::Utf16;

// Records what the controller asks and answers from the test's lists, in order.
class FakeView : public View {
 public:
  WindowState state = WindowState::Initial();
  std::deque<Pressed> presses;  // for reports, kOk once they run out
  std::deque<bool> yesNo;       // for AskYesNo, No once they run out
  std::deque<std::optional<AchievementAnswer>> achievementAnswers;
  std::deque<std::optional<std::string>> files;
  // What each dialog does with its submit: the outcome it closes with, or none (Cancel).
  std::function<std::optional<Outcome>(const StaffSubmit&)> staff;
  std::function<std::optional<Outcome>(const RescueCall&, const RescueCall&)> rescue;
  std::function<std::optional<Outcome>(const HistoryChoice&, const HistoryCalls&)> history;
  std::vector<std::string> asked;  // a line for each thing shown or asked, in order
  std::vector<StaffMember> staffShown;

  WindowState State() const override { return state; }
  Pressed Show(const Outcome& outcome) override {
    for (std::size_t i = 0; i < outcome.boxes.size(); ++i) {
      if (outcome.boxes[i]) state.boxes[i] = *outcome.boxes[i];
    }
    if (!outcome.report) return Pressed::kOk;
    asked.push_back("report " + outcome.report->text);
    return Next(presses, Pressed::kOk);
  }
  bool AskYesNo(const std::string& question) override {
    asked.push_back("yes/no " + question.substr(0, question.find('.')));
    return Next(yesNo, false);
  }
  std::optional<AchievementAnswer> AskAboutAchievements(
      const AchievementQuestion& question) override {
    asked.push_back("achievements " + question.text.substr(0, question.text.find(" (")));
    return Next(achievementAnswers, std::optional<AchievementAnswer>());
  }
  std::optional<std::string> AskForSlotFile(bool save, const std::string&) override {
    asked.push_back(save ? "export file" : "import file");
    return Next(files, std::optional<std::string>());
  }
  std::optional<Outcome> RunStaff(const std::vector<StaffMember>& members,
                                  const StaffSubmit& submit) override {
    asked.push_back("staff dialog");
    staffShown = members;
    return staff ? staff(submit) : std::nullopt;
  }
  std::optional<Outcome> RunAllValues(AllValues, const AllValuesSubmit&) override {
    asked.push_back("all values dialog");
    return std::nullopt;
  }
  std::optional<Outcome> RunRescue(const RescueChoice&, const RescueCall& preview,
                                   const RescueCall& write) override {
    asked.push_back("rescue dialog");
    return rescue ? rescue(preview, write) : std::nullopt;
  }
  std::optional<Outcome> RunHistory(const HistoryChoice& opened,
                                    const HistoryCalls& calls) override {
    asked.push_back("history dialog");
    return history ? history(opened, calls) : std::nullopt;
  }

 private:
  template <typename T>
  static T Next(std::deque<T>& answers, T otherwise) {
    if (answers.empty()) return otherwise;
    T answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class ControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateStore(path_, {{"slot_1", Utf16(test::Loadable(R"({"company":{"name":"S","cash":5,)"
                                                        R"("staff":[{"id":0,"experience":0,)"
                                                        R"("qualityF":0.2}]}})"))}});
    view_.state.myPathChecked = true;
    view_.state.path = path_;
  }
  std::string Cash() const { return *ReadSlot(test::At(path_), Slot::k1).values[kCashField]; }

  TempDir dir_;
  std::string path_ = dir_.File("store.localstorage");
  Presenter presenter_{test::HomeAt(dir_.path() / "home")};
  FakeView view_;
  Controller controller_{presenter_, view_};
};

TEST_F(ControllerTest, AWriteOffersUndoAndUndoReadsBack) {
  controller_.Read();
  view_.state.boxes[kCashField] = "7";
  view_.presses = {View::Pressed::kUndo};
  controller_.Write();
  EXPECT_EQ(view_.asked, (std::vector<std::string>{"report DONE", "report DONE", "report DONE"}));
  EXPECT_EQ(Cash(), "5");
  EXPECT_EQ(view_.state.boxes[kCashField], "5");
}

// A staff change that meets an achievement asks inside the dialog: No leaves it open (the
// submit's outcome keeps the question), Yes writes.
TEST_F(ControllerTest, TheStaffDialogAsksBeforeMeetingAnAchievement) {
  controller_.Read();
  view_.achievementAnswers = {std::nullopt, AchievementAnswer::kGoOn};
  view_.staff = [&](const View::StaffSubmit& submit) -> std::optional<Outcome> {
    StaffCells founder = CellsOf(view_.staffShown.at(0));
    founder[0] = "10";
    const Outcome no = submit({founder});
    EXPECT_FALSE(DialogCloses(no));
    const Outcome yes = submit({founder});
    EXPECT_TRUE(DialogCloses(yes));
    return yes;
  };
  controller_.Staff();
  EXPECT_EQ(view_.asked, (std::vector<std::string>{
                             "report DONE", "staff dialog", "achievements This change meets Legend",
                             "achievements This change meets Legend", "report DONE"}));
  EXPECT_EQ(ReadSlotStaff(test::At(path_), Slot::k1).at(0).level, 10);
}

// A copy over a save asks before replacing it; No changes nothing, Yes copies.
TEST_F(ControllerTest, ACopyOverASaveAsksFirst) {
  Store(path_).SetValue("slot_2", Utf16(test::Loadable(R"({"company":{"name":"T","cash":1}})")));
  const auto copyTo2 = [&] {
    for (const SlotMenuItem& item : SlotMenuOf(Slot::k1)) {
      if (item.kind == SlotMenuItem::Kind::kCopy && item.to == Slot::k2)
        controller_.SlotMenu(Slot::k1, item);
    }
  };
  const std::string before = test::ReadFileBytes(path_);
  copyTo2();
  EXPECT_EQ(view_.asked, (std::vector<std::string>{"yes/no Slot 2 holds \"T\""}));
  EXPECT_EQ(test::ReadFileBytes(path_), before);
  view_.asked.clear();
  view_.yesNo = {true};
  copyTo2();
  EXPECT_EQ(view_.asked, (std::vector<std::string>{"yes/no Slot 2 holds \"T\"", "report DONE"}));
  EXPECT_EQ(*ReadSlot(test::At(path_), Slot::k2).values[kNameField], "S");
}

// The slot menu as data, and an export of an empty slot refused before its file dialog.
TEST_F(ControllerTest, TheSlotMenuAndAnExportRefusedBeforeItsDialog) {
  std::vector<std::string> captions;
  for (const SlotMenuItem& item : SlotMenuOf(Slot::kAuto))
    captions.push_back(item.caption + (item.enabled ? "" : " (off)"));
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Slot 1", "Slot 2", "Slot 3", "Slot 4", "Slot 5",
                                      std::string(kExportItem), std::string(kImportItem) + " (off)",
                                      std::string(kRescueItem), std::string(kHistoryItem)}));
  controller_.SlotMenu(Slot::k3, SlotMenuOf(Slot::k3).at(4));  // Export of an empty slot
  EXPECT_EQ(view_.asked, (std::vector<std::string>{"report Slot 3 holds no save."}));
}

// A Read of a slot the game refuses offers Rescue; pressed, the dialog opens and its write
// goes through the same change and Undo.
TEST_F(ControllerTest, ARefusedReadLeadsToTheRescueDialog) {
  const std::string good = test::Loadable(R"({"company":{"name":"S","cash":5}})");
  Store(path_).SetValue(
      "slot_1", Utf16(test::Replaced(good, R"("topics":[])", R"("topics":[{"id":"Elves"}])")));
  Store(path_).SetValue("slot_1L1", Utf16(good));
  view_.presses = {View::Pressed::kRescue};
  view_.rescue = [&](const View::RescueCall&, const View::RescueCall& write) {
    return std::optional<Outcome>(write(1, {}));
  };
  controller_.Read();
  EXPECT_EQ(view_.asked, (std::vector<std::string>{"report DONE", "rescue dialog", "report DONE"}));
  EXPECT_EQ(ReadSlotText(test::At(path_), Slot::k1).save, good);
}

// History, from the slot menu: the slot's backups, the newest first; the older kept and noted
// (the list shown again), then restored as one change whose Undo puts the slot back.
TEST_F(ControllerTest, HistoryKeepsNotesAndRestoresAnyBackupWithUndo) {
  controller_.Read();
  for (const char* cash : {"7", "9"}) {
    view_.state.boxes[kCashField] = cash;
    controller_.Write();
  }
  view_.asked.clear();
  view_.presses = {View::Pressed::kUndo};
  view_.history = [&](const HistoryChoice& opened, const View::HistoryCalls& calls) {
    EXPECT_EQ(opened.entries.size(), 2U);
    EXPECT_EQ(opened.chosen, 0U);
    const std::string older = opened.entries.at(1).id;
    EXPECT_NE(opened.entries.at(1).line.find(", before a change: company.cash: 5 -> 7"),
              std::string::npos)
        << opened.entries.at(1).line;
    const Outcome kept = calls.keep(older, true);
    EXPECT_TRUE(kept.history->entries.at(1).kept);
    EXPECT_EQ(kept.history->chosen, 1U);
    const Outcome noted = calls.note(older, "before the big game");
    EXPECT_EQ(noted.history->entries.at(1).note, "before the big game");
    EXPECT_NE(noted.history->entries.at(1).details.find("(kept)\n  note: before the big game"),
              std::string::npos)
        << noted.history->entries.at(1).details;
    const Outcome restored = calls.restore(older);
    EXPECT_TRUE(DialogCloses(restored));
    EXPECT_EQ(Cash(), "5");
    return std::optional<Outcome>(restored);
  };
  controller_.SlotMenu(Slot::k1, SlotMenuOf(Slot::k1).back());
  EXPECT_EQ(view_.asked,
            (std::vector<std::string>{"history dialog", "report DONE", "report DONE"}));
  EXPECT_EQ(Cash(), "9");  // Undo
  EXPECT_EQ(view_.state.boxes[kCashField], "9");
}

// A restore over play the game saved since asks, No by default: No keeps the dialog open and
// changes nothing, Yes restores. Ctrl+H without a ticked slot says so.
TEST_F(ControllerTest, HistoryAsksBeforeARestoreOverLaterPlay) {
  const auto header = [](const std::string& date) {
    return Utf16(R"({"name":"S","cash":5,"fans":0,"currentWeek":1,"date":")" + date + "\"}");
  };
  Store(path_).SetValue("1", header("2024-06-01T00:00:00.000Z"));
  controller_.Read();
  view_.state.boxes[kCashField] = "7";
  controller_.Write();
  Store(path_).UpdateValue("1", header("2024-07-01T00:00:00.000Z"));  // the game saved since
  const std::string before = test::ReadFileBytes(path_);
  view_.asked.clear();
  view_.yesNo = {false, true};
  view_.history = [&](const HistoryChoice& opened, const View::HistoryCalls& calls) {
    const Outcome no = calls.restore(opened.entries.at(0).id);
    EXPECT_FALSE(DialogCloses(no));
    EXPECT_EQ(test::ReadFileBytes(path_), before);
    return std::optional<Outcome>(calls.restore(opened.entries.at(0).id));
  };
  controller_.History(Slot::k1);
  EXPECT_EQ(view_.asked,
            (std::vector<std::string>{
                "history dialog", "yes/no The game saved slot 1 on 2024-07-01T00:00:00",
                "yes/no The game saved slot 1 on 2024-07-01T00:00:00", "report DONE"}));
  EXPECT_EQ(Cash(), "5");

  view_.asked.clear();
  view_.state.slotChecks = {};
  controller_.History();
  EXPECT_EQ(view_.asked, (std::vector<std::string>{"report " + std::string(kNoSlotTicked) + "."}));
}

}  // namespace
}  // namespace quillmarch::window
