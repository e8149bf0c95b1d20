// The document over a real game folder: frames and their scripts, the trace,
// the message stack and its checks, nested runs, registries and file reads.
#include "core/app/vuma_win_doc.h"

#include <gtest/gtest.h>

#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"
#include "core/base/exceptions.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/scripted_message_box.h"
#include "script/modules/register_modules.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

using platform::headless::ManualClock;
using platform::headless::ScriptedMessageBox;
using test_game::GameFolder;

// Code long enough for the positions the tests use (each push is 5 bytes).
constexpr const char kFiller[] =
    ".labels first second\n"
    "first:\n push 1\n drop\n push 2\n drop\n"
    "second:\n push 3\n drop\n push 4\n drop\n end\n";

// Starts a complete headless application over a game folder written for the test and works on the
// document it creates. The document begins with one frame that holds start.scd. Tests change its
// frames directly and let the application run frames only where the run loop itself matters.
class Document : public ::testing::Test {
 protected:
  // The scripts must be on disk and the modules registered before the application starts, because
  // InitInstance already loads start.scd. If a step fails, the test body is skipped but TearDown
  // still runs, which is why that checks app.
  void SetUp() override {
    game.AddScript("start.scd", kFiller);
    game.AddScript("a.scd", kFiller);
    game.AddScript("b.scd", kFiller);
    game.AddScript("c.scd", kFiller);
    // Calls module 21, which throws in this setting; NestedRuns uses it as its failing script.
    game.AddScript("fail.scd", "push 21\ncallm\nend\n");
    game.AddScript("returns.scd", "return\n");
    game.Write();
    {
      // The temporary stream is closed at the end of the statement, so the text is on disk before
      // the application starts.
      std::ofstream(game.dir() / "note.txt") << "abc";
    }
    const AppEnvironment env = test_game::HeadlessEnvironment(game, clock, box, audio);
    script::RegisterScriptModules();
    app = std::make_unique<CVUMAWinApp>(env);
    ASSERT_TRUE(app->StartUp());
    ASSERT_TRUE(app->InitInstance());
    doc = app->GetDocument();
  }
  void TearDown() override {
    if (app) app->ExitInstance();
  }

  // The caller gets a bare pointer and must hand it to the document, which then owns it. The
  // position is set without a check: 10, for example, lies inside the second push (bytes 6 to 10),
  // so a script placed there is for inspection and not for running.
  CScript* Load(const char* name, uint32_t ip = 0) {
    CScript* script = doc->LoadScript(name, 0).release();
    script->GetIPRef() = ip;
    return script;
  }
  // Lists the current frame from bottom to top, the reverse of the order in an error trace. At
  // least one frame must exist.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (CScript* s : doc->GetFrames().back()) names.push_back(s->GetName().str());
    return names;
  }

  // The application works with the clock, box and audio device, so they are declared before it and
  // outlive it.
  GameFolder game;
  ManualClock clock{0};
  ScriptedMessageBox box;
  SilentAudioDevice audio;
  std::unique_ptr<CVUMAWinApp> app;
  CVUMAWinDoc* doc = nullptr;
};

TEST_F(Document, FirstStart) {
  ASSERT_EQ(doc->GetFrameCount(), 1u);
  EXPECT_EQ(Names(), std::vector<std::string>{"start.scd"});
  EXPECT_EQ(doc->GetVariableTable()->flag_word, 7u);
  // The table carries the name of the script at the bottom of the frame, as the restore test also
  // shows.
  EXPECT_EQ(doc->GetVariableTable()->name, "start.scd");
  EXPECT_EQ(doc->GetStartupScriptName(), "start.scd");
  EXPECT_TRUE(audio.IsOpen());
  EXPECT_EQ(audio.GetFormat().bytes_per_second(), 44100u * 4);
  EXPECT_TRUE(app->GetTaskList()->Contains(doc->GetSpriteAnimeManager()));
}

TEST_F(Document, OwnsItsSpriteAnimeManagerAlone) {
  // The document holds the manager; the task list only points at it, so a
  // cleared list leaves it alive and the document's end frees it once.
  CSpriteAnimeManager* manager = doc->GetSpriteAnimeManager();
  // Without this mark the Clear below would delete the manager while the document still points to
  // it.
  EXPECT_TRUE(manager->IsNotOwned());
  app->GetTaskList()->Clear();
  EXPECT_FALSE(app->GetTaskList()->Contains(manager));
  EXPECT_EQ(manager->GetClearCount(), 0);  // still alive: ASan reports a use after free here
}

TEST_F(Document, TraceNamesTheRunningScriptsTopFirst) {
  // AttachScript replaces all that the frame held, so start.scd is missing from the trace;
  // PushScript adds on top.
  doc->AttachScript(Load("a.scd", 10));
  doc->PushScript(Load("b.scd", 20));
  EXPECT_EQ(doc->FormatScriptError("msg"), "msg\nb.scd(20)\na.scd(10)");
  doc->ClearScripts();
  EXPECT_EQ(doc->FormatScriptError("msg"), "msg");
}

// A saved stack has one record per script, numbered from the bottom, with name, position and kind.
// Kind 0 means a byte position. The top script is saved with kind 1 and the current label instead,
// so c.scd at byte 15 is stored as label 1 and comes back at byte 12.
TEST_F(Document, MessageStackRoundTrip) {
  doc->AttachScript(Load("a.scd", 5));
  doc->PushScript(Load("b.scd", 10));
  doc->PushScript(Load("c.scd", 15));
  doc->GetVariableTable()->marker = 1;  // label "second"
  CFlagTable table;
  doc->SaveMessageStack(table);
  struct Expected {
    const char* name;
    int32_t position;
    int32_t kind;
  } expected[] = {{"a.scd", 5, 0}, {"b.scd", 10, 0}, {"c.scd", 1, 1}};
  for (uint16_t n = 0; n < 3; ++n) {
    const CFlagRecord* r = table.Find(CVUMAWinDoc::kMessageStackRecord, n);
    // A missing record has to end the test here, since the next lines read through the pointer.
    ASSERT_NE(r, nullptr) << n;
    ASSERT_EQ(r->values.size(), 3u);
    EXPECT_EQ(r->values[0].GetOwnText(), expected[n].name);
    EXPECT_EQ(r->values[1].GetInt(), expected[n].position);
    EXPECT_EQ(r->values[2].GetInt(), expected[n].kind);
  }
  EXPECT_EQ(table.Find(CVUMAWinDoc::kMessageStackRecord, 3), nullptr);

  // Puts other content in place first, so the checks below can pass only if the restore replaces
  // both the scripts and the name.
  doc->AttachScript(Load("start.scd"));
  doc->GetVariableTable()->name = "other";
  doc->RestoreMessageStack(table);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.scd", "b.scd", "c.scd"}));
  EXPECT_EQ(doc->GetVariableTable()->name, "a.scd");
  const auto& frame = doc->GetFrames().back();
  EXPECT_EQ(frame[0]->GetIP(), 5u);
  EXPECT_EQ(frame[1]->GetIP(), 10u);
  EXPECT_EQ(frame[2]->GetIP(), 12u);  // label "second" is at code offset 12
}

TEST_F(Document, DamagedMessageStackGivesAnErrorAndChangesNothing) {
  // Builds one record in the layout that SaveMessageStack writes, so that a row can spoil a single
  // value.
  auto record = [](uint16_t n, CScriptValue name, CScriptValue pos, CScriptValue kind) {
    CFlagRecord r;
    r.name = CVUMAWinDoc::kMessageStackRecord;
    r.number = n;
    r.values = {std::move(name), std::move(pos), std::move(kind)};
    return r;
  };
  const CScriptValue ok("a.scd");
  // The limits come from the filler script: its pushes and drops take 24 bytes before the end
  // instruction, so position 26 lies past the code, and it has labels 0 and 1, so label 2 does not
  // exist. In the last row the first record is good, which shows that nothing is replaced until
  // all records have been checked.
  struct Case {
    const char* name;
    std::vector<CFlagRecord> records;
    const char* message;
  } cases[] = {
      {"no records", {}, "message stack の読み込みに失敗しました。"},
      {"record 0 missing", {record(1, ok, CScriptValue(0), CScriptValue(0))},
       "message stack の読み込みに失敗しました。"},
      {"position past the code", {record(0, ok, CScriptValue(26), CScriptValue(0))},
       "a.scd の読み込みに失敗しました。"},
      {"negative position", {record(0, ok, CScriptValue(-1), CScriptValue(0))},
       "a.scd の読み込みに失敗しました。"},
      {"label outside the table", {record(0, ok, CScriptValue(2), CScriptValue(1))},
       "a.scd の読み込みに失敗しました。"},
      {"a name that climbs out", {record(0, CScriptValue("../a.scd"), CScriptValue(0), CScriptValue(0))},
       "../a.scd の読み込みに失敗しました。"},
      {"an absolute name", {record(0, CScriptValue("/etc/passwd"), CScriptValue(0), CScriptValue(0))},
       "/etc/passwd の読み込みに失敗しました。"},
      {"a drive name", {record(0, CScriptValue("C:\\a.scd"), CScriptValue(0), CScriptValue(0))},
       "C:\\a.scd の読み込みに失敗しました。"},
      {"a number for the name", {record(0, CScriptValue(5), CScriptValue(0), CScriptValue(0))},
       "message stack の読み込みに失敗しました。"},
      {"a missing script", {record(0, CScriptValue("gone.scd"), CScriptValue(0), CScriptValue(0))},
       "gone.scd\nファイルが見つかりません"},
      {"a bad second record",
       {record(0, ok, CScriptValue(0), CScriptValue(0)),
        record(1, CScriptValue("b.scd"), CScriptValue(99), CScriptValue(0))},
       "b.scd の読み込みに失敗しました。"},
  };
  // The error must carry the trace of these scripts, b.scd(4) over a.scd(3), because they are
  // still the running ones when the restore fails.
  doc->AttachScript(Load("a.scd", 3));
  doc->PushScript(Load("b.scd", 4));
  // Pointers are compared, so scripts thrown away and loaded again under the same names would not
  // pass.
  const std::vector<CScript*> before = doc->GetFrames().back();
  for (const Case& c : cases) {
    CFlagTable table;
    for (const CFlagRecord& r : c.records) table.Set(r);
    try {
      doc->RestoreMessageStack(table);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const CExecException& e) {
      EXPECT_EQ(e.utf8_text(), std::string(c.message) + "\nb.scd(4)\na.scd(3)") << c.name;
    }
    EXPECT_EQ(doc->GetFrameCount(), 1u) << c.name;
    EXPECT_EQ(doc->GetFrames().back(), before) << c.name;
  }
}

// The script that a pop uncovers decides whether recording resumes. With kind 0 below, 0x20000010
// becomes 0x50: the suspended bit goes and the record bit comes, but only because bit 0x10 is on.
// Without that bit the result is 0, and over kind 6 the word stays as it was.
TEST_F(Document, PopScriptResumesSuspendedHistoryRecording) {
  constexpr uint32_t kOn = 0x10, kRecord = 0x40, kSuspended = 0x20000000;
  struct Case {
    uint32_t flags;
    int32_t kind_below;
    uint32_t after;
  } cases[] = {
      {kOn | kSuspended, 0, kOn | kRecord},
      {kSuspended, 0, 0},
      {kOn | kSuspended, 6, kOn | kSuspended},  // a plug-in call still runs below
      {kOn, 0, kOn},
  };
  for (const Case& c : cases) {
    // Has no code and is never run; only its kind matters once b.scd is popped from above it.
    auto* below = new CScript(c.kind_below);
    doc->AttachScript(Load("a.scd"));
    doc->PushScript(below);
    doc->PushScript(Load("b.scd"));
    doc->GetVariableTable()->flag_word = c.flags;
    EXPECT_TRUE(doc->PopScript());
    EXPECT_EQ(doc->GetVariableTable()->flag_word, c.after) << c.flags << " over kind " << c.kind_below;
    doc->ClearScripts();  // deletes `below` (kinds 0 and 6 belong to the frame)
  }
  // A kind-5 script is never deleted by a pop.
  auto nested = std::make_unique<CScript>(5);
  doc->AttachScript(Load("a.scd"));
  doc->PushScript(nested.get());
  // The result tells whether the frame still holds a script: true while a.scd is left, false after
  // the next pop.
  EXPECT_TRUE(doc->PopScript());
  EXPECT_FALSE(doc->PopScript());
  // The test still owns this script. Had the pop deleted it, this read would touch freed memory
  // and the unique_ptr would free it a second time.
  EXPECT_EQ(nested->GetKind(), 5);
}

// A nested run works on top of the current frame until its own script is gone, then returns to the
// caller. The caller's position is checked after the failing run and after the return, because
// running on into its code would move it.
TEST_F(Document, NestedRuns) {
  doc->AttachScript(Load("a.scd", 5));
  // A nested run that fails leaves the frame as it found it.
  EXPECT_THROW(doc->RunScriptNested(Load("fail.scd")), CExecException);
  EXPECT_EQ(Names(), std::vector<std::string>{"a.scd"});
  EXPECT_EQ(doc->GetFrames().back()[0]->GetIP(), 5u);

  // A return pops the frame values and the nested script only.
  doc->PushFrameValues(std::make_unique<CVariableTable>());
  doc->RunScriptNested(Load("returns.scd"));
  EXPECT_EQ(doc->GetTopFrameValues(), nullptr);
  EXPECT_EQ(Names(), std::vector<std::string>{"a.scd"});
  EXPECT_EQ(doc->GetFrames().back()[0]->GetIP(), 5u);  // the caller did not run

  // Attached code runs to its end and is gone afterwards.
  std::unique_ptr<CScript> code = doc->LoadScript("b.scd", 0);
  script::CodeAddress address = code->GetCodePointer();
  doc->RunCodeNested(address);
  EXPECT_EQ(Names(), std::vector<std::string>{"a.scd"});
}

// Pushing the document a second time opens a new frame and moves the pending script into it, which
// leaves the pending slot empty. When that script ends, the frame and the extra run object go
// together and start.scd is current again.
TEST_F(Document, RepushedDocumentOpensAndClosesItsOwnFrame) {
  CScript* call = Load("b.scd");
  doc->SetPendingScript(call);
  app->PushRunObject(doc);
  ASSERT_EQ(doc->GetFrameCount(), 2u);
  EXPECT_EQ(Names(), std::vector<std::string>{"b.scd"});
  EXPECT_EQ(doc->GetPendingScript(), nullptr);
  std::mt19937 generator(1);
  // A script of the filler has nine instructions, so 20 frames are enough at one instruction each,
  // and a script that never ended could not hang the test.
  for (int i = 0; i < 20 && app->GetRunObjectCount() == 2; ++i) app->RunFrame(generator);
  EXPECT_EQ(app->GetRunObjectCount(), 1u);
  EXPECT_EQ(doc->GetFrameCount(), 1u);
  EXPECT_EQ(Names(), std::vector<std::string>{"start.scd"});
  EXPECT_EQ(audio.GetReleaseCount(), 0);  // only the last frame's end closes the sound
  for (int i = 0; i < 20 && app->GetRunObjectCount() == 1; ++i) app->RunFrame(generator);
  EXPECT_EQ(app->GetRunObjectCount(), 0u);
  EXPECT_EQ(audio.GetReleaseCount(), 1);
}

// Throws its event from Update, so that the event reaches the application's frame loop from above
// the document, as it would from a running object.
struct Thrower : CRunObject {
  explicit Thrower(script::ExceptionEvent event) : event(event) {}
  bool Update() override { throw event; }
  script::ExceptionEvent event;
};

// Spoils the scripts, the value stack, the underflow check and the request word first, so that
// each check below can tell a reset from a value that was never changed.
TEST_F(Document, RestartEventResetsAndLoadsTheStartupScriptAgain) {
  doc->AttachScript(Load("a.scd", 5));
  doc->GetVM()->PushInt(42);
  doc->GetVM()->SetUnderflowCheck(true);
  // The restart clears the bits of 0x37 and must leave 0x100 alone.
  app->GetExContext()->ActiveSystemRequest() = 0x37 | 0x100;
  app->PushRunObject(new Thrower(script::kEventRestart));
  // Two are stacked, so taking off only the object that threw would leave a count of 2.
  app->PushRunObject(new Thrower(script::kEventRestart));
  std::mt19937 generator(1);
  EXPECT_TRUE(app->RunFrame(generator));
  EXPECT_EQ(app->GetRunObjectCount(), 1u);  // everything above the document is gone
  EXPECT_TRUE(doc->GetVM()->GetValueStack().empty());
  EXPECT_FALSE(doc->GetVM()->GetUnderflowCheck());
  EXPECT_EQ(doc->GetSpriteAnimeManager()->GetClearCount(), 1);
  EXPECT_EQ(app->GetExContext()->ActiveSystemRequest(), 0x100u);
  EXPECT_EQ(Names(), std::vector<std::string>{"start.scd"});
  // Position 0 shows that the reloaded script has not run an instruction yet in the frame that
  // handled the event.
  EXPECT_EQ(doc->GetFrames().back()[0]->GetIP(), 0u);
}

// The restart test goes back to the startup script; this one goes back to the saved stack. The
// snapshot's records must also reach the live flag table, and the resume function is called last,
// as a run object.
TEST_F(Document, ResumeEventRebuildsFromTheSnapshotAndRunsLibraryThree) {
  doc->AttachScript(Load("a.scd", 5));
  doc->PushScript(Load("b.scd", 10));
  // The top script is saved by label, so b.scd comes back at label 0, byte 0, and not at byte 10.
  doc->GetVariableTable()->marker = 0;
  CFlagTable& snapshot = doc->GetSnapshotFlagTable();
  doc->SaveMessageStack(snapshot);
  // A record that has nothing to do with the message stack, to show that the whole table is
  // carried over.
  CFlagRecord mark;
  mark.name = "seen";
  mark.values.emplace_back(3);
  snapshot.Set(mark);
  doc->AttachScript(Load("c.scd", 7));  // the game moved on before the jump back

  std::vector<std::pair<std::string, int32_t>> calls;
  ExContext* ex = app->GetExContext();
  ex->SetLibrary(3, "resume");
  // Records the call instead of loading a library, as the game folder holds no resume.lib. The
  // name registered without an ending arrives with ".lib" added, and the library number 3 is also
  // the function number.
  ex->SetLibraryCaller([&](const CStringUTF8& library, int32_t function, bool as_run_object) {
    EXPECT_TRUE(as_run_object);
    calls.emplace_back(library.str(), function);
  });
  app->PushRunObject(new Thrower(script::kEventResume));
  std::mt19937 generator(1);
  EXPECT_TRUE(app->RunFrame(generator));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.scd", "b.scd"}));
  EXPECT_EQ(doc->GetFrames().back()[0]->GetIP(), 5u);
  EXPECT_EQ(doc->GetFrames().back()[1]->GetIP(), 0u);  // label 0 of b.scd
  ASSERT_NE(doc->GetLiveFlagTable().Find("seen", 0), nullptr);
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, int32_t>>{{"resume.lib", 3}}));
}

TEST_F(Document, EmptyFrameEndsUpdateCleanly) {
  // Leaves the frame in place but with no script, so Update has no top script to run and must
  // report the end.
  doc->ClearScripts();
  EXPECT_FALSE(doc->Update());
}

// A failed read leaves the buffer as it was and shows a box with the file name and the script
// trace. A name that leads out of the game folder is reported in the same way as a missing file.
TEST_F(Document, ReadArchiveFile) {
  std::vector<uint8_t> buffer = {9, 9};
  EXPECT_FALSE(doc->ReadArchiveFile("missing.dat", buffer));
  EXPECT_EQ(buffer, (std::vector<uint8_t>{9, 9}));
  // back() on an empty log is undefined, so the test has to stop here if no box was shown.
  ASSERT_FALSE(box.log().empty());
  EXPECT_EQ(box.log().back().text, "missing.dat が見つかりません。\nstart.scd(0)");
  EXPECT_TRUE(doc->ReadArchiveFile("NOTE.TXT", buffer));  // a loose file, any case
  EXPECT_EQ(buffer, (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_FALSE(doc->ReadDiskFile("../outside.txt", buffer));
  EXPECT_EQ(box.log().back().text, "../outside.txt が見つかりません。\nstart.scd(0)");
  EXPECT_TRUE(doc->PathExists("%game%note.txt"));
  EXPECT_FALSE(doc->PathExists("/etc/passwd"));
}

// Mode 1 sets the bits, 0 clears them and 2 tests them; 3 is unknown, returns false and changes
// nothing, although bit 0x01 is set. The rows build on each other from the starting word 7 (7,
// then 0x107, then 0x105), so their order must stay.
TEST_F(Document, SystemFlags) {
  struct Case {
    uint32_t bits;
    int32_t mode;
    bool result;
    uint32_t after;
  } cases[] = {{0x100, 1, true, 0x107}, {0x100, 2, true, 0x107}, {0x02, 0, true, 0x105},
               {0x02, 2, false, 0x105}, {0x01, 3, false, 0x105}};
  for (const Case& c : cases) {
    EXPECT_EQ(doc->ChangeSystemFlag(c.bits, c.mode), c.result) << c.mode;
    EXPECT_EQ(doc->GetVariableTable()->flag_word, c.after) << c.mode;
  }
  EXPECT_TRUE(doc->TestStateFlag(0x04));
  // This document was never started and has no frame to take a flag word from, so both calls must
  // answer false.
  CVUMAWinDoc unstarted;
  EXPECT_FALSE(unstarted.ChangeSystemFlag(1, 1));
  EXPECT_FALSE(unstarted.TestStateFlag(0xFFFFFFFF));
}

// Counts its own destruction, so a test can tell who deleted it, and reports the kind by which the
// registry decides whether it may delete.
struct Owned : CDocumentObject {
  Owned(int32_t kind, int* deaths) : kind(kind), deaths(deaths) {}
  ~Owned() override { ++*deaths; }
  int32_t GetLayerKind() const override { return kind; }
  int32_t kind;
  int* deaths;
};

TEST(Registries, NumberedObjects) {
  int deaths = 0;
  IdObjectMap map;
  std::unique_ptr<CDocumentObject> first = std::make_unique<Owned>(0, &deaths);
  // Taken before the add, because a successful add empties the unique_ptr.
  CDocumentObject* first_raw = first.get();
  EXPECT_TRUE(map.IdObjectMapCommand(IdObjectMap::kAdd, 1, &first));
  // A taken number keeps its object and leaves the new one with the caller.
  std::unique_ptr<CDocumentObject> second = std::make_unique<Owned>(0, &deaths);
  EXPECT_FALSE(map.IdObjectMapCommand(IdObjectMap::kAdd, 1, &second));
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(map.Find(1), first_raw);
  EXPECT_TRUE(map.IdObjectMapCommand(IdObjectMap::kContains, 1));
  EXPECT_FALSE(map.IdObjectMapCommand(IdObjectMap::kContains, 2));
  EXPECT_TRUE(map.IdObjectMapCommand(3, 1));  // unknown operation: nothing happens
  EXPECT_TRUE(map.IdObjectMapCommand(IdObjectMap::kRemove, 7));  // unknown id
  EXPECT_TRUE(map.IdObjectMapCommand(IdObjectMap::kRemove, 1));
  EXPECT_EQ(deaths, 1);
  // Kind 5 belongs to someone else: removing its number leaves it alive.
  Owned foreign(5, &deaths);
  // The object lives on the stack, so the insert has to empty this handle; a handle that kept the
  // pointer would delete a stack object at the end of the test.
  std::unique_ptr<CDocumentObject> handle(&foreign);
  EXPECT_TRUE(map.IdObjectMapFindOrInsert(2, handle));
  EXPECT_TRUE(map.IdObjectMapCommand(IdObjectMap::kRemove, 2));
  // Still 1, from the first object: the refused one belongs to the test, and the kind 5 one has
  // only lost its number.
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(map.size(), 0u);
}

// The registry needs no running application, so a bare document will do. As with numbered objects,
// the first owner of a name stays, and a refused document remains with the caller.
TEST(Registries, JsonDocumentsByName) {
  CVUMAWinDoc doc;
  auto a = std::make_unique<CProfileJsonDocument>();
  CProfileJsonDocument* a_raw = a.get();
  EXPECT_TRUE(doc.AddJson(a, "cfg"));
  auto b = std::make_unique<CProfileJsonDocument>();
  EXPECT_FALSE(doc.AddJson(b, "cfg"));
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(doc.FindJson("cfg"), a_raw);
  doc.RemoveJson("cfg");
  EXPECT_EQ(doc.FindJson("cfg"), nullptr);
}

}  // namespace
