// The web-form layer through its in-process request seam: sessions, pages, controls, events,
// replies and the web files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "base/exception.h"
#include "base/langmanager.h"
#include "base/text.h"
#include "platform/charset.h"
#include "platform/html.h"
#include "platform/webserver.h"
#include "tests/platform/server_fixture.h"

namespace quin {
namespace {

namespace fs = std::filesystem;

// --- character set and escaping ---

TEST(WebCharset, PolishLettersRoundTripBetweenIsoAndWindows1250) {
  // a-ogonek, s-acute, z-acute, A-ogonek, S-acute, Z-acute differ; l-stroke and z-dot agree.
  struct Case {
    unsigned char Iso, Cp;
  } Cases[] = {{0xB1, 0xB9}, {0xB6, 0x9C}, {0xBC, 0x9F}, {0xA1, 0xA5}, {0xA6, 0x8C}, {0xAC, 0x8F},
               {0xB3, 0xB3}, {0xBF, 0xBF}, {0xEA, 0xEA}, {0xF3, 0xF3}, {'A', 'A'}};
  // Both directions are checked for each pair, and the streamed byte value names the pair that
  // failed.
  for (auto C : Cases) {
    std::string Iso(1, char(C.Iso)), Cp(1, char(C.Cp));
    EXPECT_EQ(Iso88592ToCp1250(Iso), Cp) << int(C.Iso);
    EXPECT_EQ(Cp1250ToIso88592(Cp), Iso) << int(C.Cp);
  }
  // Every ISO-8859-2 letter Windows-1250 has comes back unchanged (the maps are inverse).
  int Shared = 0;
  // Walks the whole upper half, 0xA0 to 0xFF. A "?" result means the byte has no Windows-1250
  // counterpart, so the loop skips it rather than checking its round trip.
  for (int B = 0xA0; B <= 0xFF; ++B) {
    std::string Iso(1, char(B));
    std::string Cp = Iso88592ToCp1250(Iso);
    if (Cp == "?") continue;
    ++Shared;
    EXPECT_EQ(Cp1250ToIso88592(Cp), Iso) << B;
  }
  // 0xA0 through 0xFF is 0xFF - 0xA0 + 1 = 96 bytes. A count of 96 therefore asserts that the skip
  // branch above never fires anywhere in that range.
  EXPECT_EQ(Shared, 96);
  // ISO-8859-2 control codes have no Windows-1250 character.
  EXPECT_EQ(Iso88592ToCp1250("\x85"), "?");
  // A whole sentence must come back byte for byte after both conversions. Cp1250(...) is used
  // throughout as the Windows-1250 form of a literal.
  EXPECT_EQ(Iso88592ToCp1250(Cp1250ToIso88592(Cp1250("Zażółć gęślą jaźń ŚĄŹ"))),
            Cp1250("Zażółć gęślą jaźń ŚĄŹ"));
}

TEST(WebCharset, PageTextRecodesWindows1250AndLeavesRecodedTextAlone) {
  std::string Cp = Cp1250("ś ą Ś „x”");
  // The typographic quotes have no ISO-8859-2 byte. The expected page text therefore carries them
  // as decimal character references, while the letters are only recoded.
  std::string Page = ToPageText(Cp);
  EXPECT_EQ(Page, Cp1250ToIso88592(Cp1250("ś ą Ś")) + " &#8222;x&#8221;");
  EXPECT_EQ(ToPageText(Page), Page);  // translated texts arrive already recoded
  EXPECT_EQ(ToPageText("\x84", true), "\\u201E");
}

// Colour integers keep their lowest byte first, so the hex pairs come out reversed. For example,
// 0xFF8000 is written as #0080FF. clWindow and clWindowText resolve to white and black.
TEST(HtmlHelpers, ColoursSpansAlignmentAndStyles) {
  EXPECT_EQ(FormatHtmlColor(clRed), "#FF0000");
  EXPECT_EQ(FormatHtmlColor(0xFF8000), "#0080FF");
  EXPECT_EQ(FormatHtmlColor(clWindow), "#FFFFFF");
  EXPECT_EQ(FormatHtmlColor(clWindowText), "#000000");
  EXPECT_EQ(FormatHtmlBgColor(clRed), " bgcolor=#FF0000");
  // A span of 0 or 1 writes no attribute; only 2 and above do.
  EXPECT_EQ(FormatHtmlColSpan(1), "");
  EXPECT_EQ(FormatHtmlColSpan(0), "");
  EXPECT_EQ(FormatHtmlColSpan(2), " colspan = \"2\"");
  EXPECT_EQ(FormatHtmlRowSpan(3), " rowspan = \"3\"");
  EXPECT_EQ(FormatHtmlAlign(0), " align = \"left\"");
  EXPECT_EQ(FormatHtmlAlign(1), " align = \"right\"");
  EXPECT_EQ(FormatHtmlAlign(2), " align = \"center\"");
  // An alignment code past 2 yields no attribute at all.
  EXPECT_EQ(FormatHtmlAlign(3), "");
  // The style value is a bit set: 7 gives all three tags, and 4 gives only <u>. The closing tags
  // come in the same order as the opening ones.
  EXPECT_EQ(FormatHtmlOpenStyleTags(7), "<b><i><u>");
  EXPECT_EQ(FormatHtmlCloseStyleTags(7), "</b></i></u>");
  EXPECT_EQ(FormatHtmlOpenStyleTags(4), "<u>");
}

TEST(WebEscape, HtmlAndScriptContexts) {
  EXPECT_EQ(HtmlEscape("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  // Both quote kinds and both angle brackets become \x escapes, so a "</script>" inside the text
  // cannot end a script element. The backslash is doubled and the newline becomes \n.
  EXPECT_EQ(JsEscape("it's \"x\"\n</script>\\"), "it\\x27s \\x22x\\x22\\n\\x3C/script\\x3E\\\\");
  // With true, + turns into a space. Percent sequences that are not two hex digits (%zz, and %4 at
  // the end) stay as literal text.
  EXPECT_EQ(UrlDecode("a%2Fb+c%zz%4", true), "a/b c%zz%4");
  // Space and slash are escaped and ~ is kept. The Windows-1250 byte is percent-encoded as that
  // single byte, not as UTF-8.
  EXPECT_EQ(UrlEncode(Cp1250("a b/ś~")), "a%20b%2F%9C~");
}

using test::TTestData;
using test::TTestForm;
using test::WebServerTest;

}  // namespace

namespace test {
// TTestForm::StaticClass(), which SetStartForm takes in a test below, belongs to the class
// declared through this macro.
QUIN_IMPLEMENT_CLASS(TTestForm, TWebForm)
}  // namespace test

namespace {

TEST_F(WebServerTest, SessionTrackedInUrlWithStartParameters) {
  // Start parameters go in as query values. The session keeps them as "name=value" strings in the
  // order given, with values recoded from ISO-8859-2 to Windows-1250: \xB6 comes back as \x9C.
  std::string A = Open({{{"lang", "en"}, {"survey", "Prasa"}, {"x", "\xB6"}}});
  std::string B = Open();
  EXPECT_NE(A, B);
  // Two opens make two sessions. The check at the end of the test shows that none of the later
  // requests added one.
  EXPECT_EQ(Server->SessionCount(), 2u);
  TWebSession& S = Session(A);
  EXPECT_EQ(S.Id(), A);
  // Every session's address is /s/<id>/, and the rendered form posts back to exactly that address.
  EXPECT_EQ(S.UrlBase(), "/s/" + A + "/");
  EXPECT_EQ(S.StartParams(), (std::vector<std::string>{"lang=en", "survey=Prasa", "x=\x9C"}));
  EXPECT_EQ(S.AppPath(), App);
  EXPECT_EQ(S.FilesFolder(), Files);
  EXPECT_TRUE(S.Data()->Is<TObject>());

  TWebResponse Page = Get("/s/" + A + "/");
  EXPECT_EQ(Page.Status, 200);
  // Pages go out in ISO-8859-2, and the form asks the browser to post in the same set. Posted
  // values therefore arrive in ISO-8859-2 and are recoded into the controls.
  EXPECT_EQ(Page.ContentType, "text/html; charset=iso-8859-2");
  EXPECT_NE(Page.Body.find("action=\"/s/" + A + "/\""), std::string::npos);
  EXPECT_NE(Page.Body.find("accept-charset=\"iso-8859-2\""), std::string::npos);

  // Malformed identifiers are not found; the address without its slash gets it.
  EXPECT_EQ(Get("/s/nonsense/").Status, 404);
  // A session address without its trailing slash answers with a redirect to the slashed form.
  EXPECT_EQ(Get("/s/" + A).Header("Location"), "/s/" + A + "/");
  // A path holding an encoded CR LF gets no Location header at all, so no text from the request is
  // copied into a header line.
  EXPECT_EQ(Get("/s/%0D%0ALocation:x").Header("Location"), "");
  EXPECT_EQ(Get("/favicon.ico").Status, 404);
  // None of the refused or redirected requests opened a session.
  EXPECT_EQ(Server->SessionCount(), 2u);
}

TEST_F(WebServerTest, StartPageClassWhenNoPageWasShown) {
  // This OnNewSession only tracks the session and records a start page class. No page object
  // exists until the first page request builds one.
  Server->OnNewSession = [this](TWebSession& S) {
    Track(S);
    S.SetStartForm(&TTestForm::StaticClass());
  };
  std::string Sid = Open();
  // Alive counts live TTestForm objects. Zero here shows that SetStartForm stores only the class.
  EXPECT_EQ(TTestForm::Alive, 0);
  EXPECT_EQ(Get("/s/" + Sid + "/").Status, 200);
  EXPECT_EQ(TTestForm::Alive, 1);
  EXPECT_NE(Session(Sid).ActiveForm(), nullptr);
}

TEST_F(WebServerTest, PostedValuesReachControlsRecodedAndEventsReachTheirControl) {
  std::string Sid = Open();
  TTestForm& F = Form(Sid);
  // Values are keyed by control id. The list id appears twice for a multiple selection, and the
  // read-only Shown edit gets a value that must be ignored.
  TWebResponse R = Fire(Sid, *F.Button, "click", {},
                        {{{F.Edit->Id(), "Gda\xF1sk \xB6\xB1"},
                          {F.Shown->Id(), "forged"},
                          {F.List->Id(), "0"},
                          {F.List->Id(), "2"},
                          {F.Combo->Id(), "1"},
                          {F.Check->Id(), "on"},
                          {F.Memo->Id(), "a\nb"}}});
  EXPECT_EQ(R.Status, 200);
  EXPECT_EQ(F.Clicks, 1);
  // The ISO-8859-2 bytes posted for the edit are stored as Windows-1250 text.
  EXPECT_EQ(F.Edit->Text, Cp1250("Gdańsk śą"));
  EXPECT_EQ(F.Shown->Text, "1:5");  // read-only: shown, never taken
  EXPECT_NE(R.Body.find("value=\"1:5\" readonly"), std::string::npos);
  EXPECT_EQ(F.List->SelectedIndices(), (std::vector<int>{0, 2}));
  // For a multiple selection, ItemIndex reports the first selected index.
  EXPECT_EQ(F.List->ItemIndex(), 0);
  EXPECT_EQ(F.Combo->ItemIndex(), 1);
  EXPECT_TRUE(F.Check->Checked);
  // A lone LF from the post is stored as CR LF.
  EXPECT_EQ(F.Memo->Text, "a\r\nb");
  // Browsers send a memo's lines with CR LF: one line break per line, post-back after
  // post-back.
  for (int I = 0; I < 2; ++I) {
    // Text that already uses CR LF must not gain extra breaks. Posting it twice shows the
    // conversion does not pile up.
    Fire(Sid, *F.Button, "click", {}, {{{F.Memo->Id(), "line 1\r\nline 2\r\n"}}});
    EXPECT_EQ(F.Memo->Text, "line 1\r\nline 2\r\n");
  }
  // The page shows the values back in its character set.
  EXPECT_NE(R.Body.find("value=\"Gda\xF1sk \xB6\xB1\""), std::string::npos);

  // Missing values clear a box and a multiple selection; the change event runs.
  Fire(Sid, *F.List, "change");
  EXPECT_EQ(F.Changes, 1);
  EXPECT_FALSE(F.Check->Checked);
  EXPECT_TRUE(F.List->SelectedIndices().empty());
  // The combo has no change handler, so its change event is refused with 400 instead of being
  // ignored.
  EXPECT_EQ(Fire(Sid, *F.Combo, "change").Status, 400);  // no handler

  // Menus by item path, tree items by index, toggling expands.
  Fire(Sid, *F.Menu, "click", "0.0");
  Fire(Sid, *F.Menu, "click", "1");
  EXPECT_EQ(F.MenuClicks, "OpenHelp");
  // Tree arguments index the visible items. Index 1 is only reachable once the toggle has expanded
  // item 0.
  Fire(Sid, *F.Tree, "item", "0");
  EXPECT_EQ(Fire(Sid, *F.Tree, "item", "1").Status, 400);  // below a collapsed item
  Fire(Sid, *F.Tree, "toggle", "0");
  EXPECT_TRUE(F.Tree->Item(0).Expanded);
  Fire(Sid, *F.Tree, "item", "1");
  EXPECT_EQ(F.TreeClicks, "Root <x>Child");
}

// Every case pairs an invalid event with a posted edit value. The whole request must be refused
// before any value is applied.
TEST_F(WebServerTest, ForgedOrInvalidRequestsAreRefusedAndChangeNothing) {
  std::string Sid = Open();
  TTestForm& F = Form(Sid);
  F.Edit->Text = "kept";
  struct Case {
    const char* What;
    std::function<void()> Prepare;
    std::string Event;
    TWebValues Values;
  };
  // Events are written "<control id>:<kind>:<argument>", with an empty argument for a plain click.
  std::string B = F.Button->Id();
  std::vector<Case> Cases = {
      {"unknown control", {}, "c999:click:", {}},
      {"malformed event", {}, "nonsense", {}},
      {"wrong kind", {}, B + ":dblclick:", {}},
      {"argument on a button", {}, B + ":click:1", {}},
      {"hidden button", [&] { F.Button->Visible = false; }, B + ":click:", {}},
      {"disabled button", [&] { F.Button->Enabled = false; }, B + ":click:", {}},
      {"hidden region", [&] { F.Region->Visible = false; }, B + ":click:", {}},
      {"disabled region", [&] { F.Region->Enabled = false; }, B + ":click:", {}},
      {"list index out of range", {}, B + ":click:", {{{F.List->Id(), "3"}}}},
      {"negative list index", {}, B + ":click:", {{{F.List->Id(), "-1"}}}},
      {"list index not a number", {}, B + ":click:", {{{F.List->Id(), "1x"}}}},
      {"two values for a combo", {}, B + ":click:", {{{F.Combo->Id(), "0"}, {F.Combo->Id(), "1"}}}},
      {"hidden menu item", {}, F.Menu->Id() + ":click:0.1", {}},
      {"disabled menu item",
       [&] { F.Menu->Items[1].Enabled = false; },
       F.Menu->Id() + ":click:1",
       {}},
      {"disabled sub-item",
       [&] { F.Menu->Items[0][0].Enabled = false; },
       F.Menu->Id() + ":click:0.0",
       {}},
      {"value longer than the edit takes",
       [&] { F.Edit->MaxLength = 8; },
       B + ":click:",
       {{{F.Edit->Id(), "changed!!"}}}},
      {"text longer than the memo takes",
       [&] { F.Memo->MaxLength = 4; },
       B + ":click:",
       {{{F.Memo->Id(), "changed"}}}},
      {"menu item with sub-items", {}, F.Menu->Id() + ":click:0", {}},
      {"menu path out of range", {}, F.Menu->Id() + ":click:0.7", {}},
      {"tree index out of range", {}, F.Tree->Id() + ":item:2", {}},
      {"timer through the page", {}, F.Timer->Id() + ":click:", {}},
  };
  for (auto& C : Cases) {
    // State is reset before every case, because an earlier Prepare may have hidden or disabled
    // something. Without the reset, a later case could be refused for the wrong reason.
    F.Button->Visible = F.Button->Enabled = F.Region->Visible = F.Region->Enabled = true;
    F.Menu->Items[1].Enabled = F.Menu->Items[0][0].Enabled = true;
    F.Edit->MaxLength = 1024;
    F.Memo->MaxLength = 1024;
    if (C.Prepare) C.Prepare();
    TWebValues V = C.Values;
    // Each request also carries a new edit value. The test can then see whether values were taken
    // before the event was refused.
    V.Add(F.Edit->Id(), "changed");
    V.Add("__evt", C.Event);
    TWebResponse R = Post(Sid, V);
    EXPECT_EQ(R.Status, 400) << C.What;
    // A refused request answers without echoing any posted text.
    EXPECT_EQ(R.Body.find("changed"), std::string::npos) << C.What;  // never echoed
    EXPECT_EQ(F.Clicks, 0) << C.What;
    EXPECT_EQ(F.MenuClicks, "") << C.What;
    EXPECT_EQ(F.TreeClicks, "") << C.What;
    EXPECT_EQ(F.Edit->Text, "kept") << C.What;
  }
  // A disabled edit takes no value either.
  F.Button->Visible = F.Button->Enabled = F.Region->Visible = F.Region->Enabled = true;
  // Even with no event in the request, a disabled edit ignores its posted value.
  F.Edit->Enabled = false;
  Post(Sid, {{{F.Edit->Id(), "changed"}}});
  EXPECT_EQ(F.Edit->Text, "kept");
  // A request from an older page only shows the active page.
  F.Edit->Enabled = true;
  // The third argument is the page id, here one other than the active page. The status is 200, not
  // 400, yet neither the event nor the values are applied.
  TWebResponse R = Post(Sid, {{{F.Edit->Id(), "changed"}, {"__evt", B + ":click:"}}}, "p0");
  EXPECT_EQ(R.Status, 200);
  EXPECT_EQ(F.Clicks, 0);
  EXPECT_EQ(F.Edit->Text, "kept");
  // Oversized requests.
  EXPECT_EQ(Post(Sid, {{{F.Edit->Id(), std::string(5000, 'x')}}}).Status, 413);
  EXPECT_EQ(F.Edit->Text, "kept");
}

// A page shown over another. Alive counts its instances, so the tests can see the moment one is
// freed.
class TOverForm : public TWebForm {
  QUIN_CLASS(TOverForm, TWebForm)
 public:
  static std::atomic<int> Alive;
  TOverForm() { ++Alive; }
  ~TOverForm() override { --Alive; }
  void AfterConstruction() override {
    // The controls are added in AfterConstruction, once the page object exists.
    Close = Add<TWebButton>("Close");
    Close->OnClick = [this](TWebControl&) {
      // Release takes the page off the stack at once but frees it later. The lines after it still
      // use this object, and AfterRelease records that the page is no longer active yet is still
      // the one live TOverForm.
      Release();
      // The page goes on working until the handler returns.
      Close->Caption = "released";
      AfterRelease = Session()->ActiveForm() != this && Alive == 1;
    };
  }
  TWebButton* Close;
  bool AfterRelease = false;
};
std::atomic<int> TOverForm::Alive{0};
QUIN_IMPLEMENT_CLASS(TOverForm, TWebForm)

TEST_F(WebServerTest, PageStackShowOverReleaseAndReplaceFromAHandler) {
  std::string Sid = Open();
  TTestForm& Base = Form(Sid);
  TOverForm* Over = nullptr;
  Base.Button->OnClick = [&](TWebControl&) {
    // CreateForm makes the page inside the session, and Show puts it on top of the stack.
    Over = Base.Session()->CreateForm<TOverForm>();
    Over->Show();
  };
  Fire(Sid, *Base.Button, "click");
  TWebSession& S = Session(Sid);
  ASSERT_EQ(S.ActiveForm(), Over);
  // FormStack lists the pages from bottom to top.
  EXPECT_EQ(S.FormStack(), (std::vector<TWebForm*>{&Base, Over}));

  // A press on a control of the page below is refused while the page above is active.
  EXPECT_EQ(Post(Sid, {{{"__evt", Base.Button->Id() + ":click:"}}}).Status, 400);

  // Once the Close handler returns, the released page is freed and the page below becomes active
  // again.
  Fire(Sid, *Over->Close, "click");
  EXPECT_EQ(TOverForm::Alive, 0);
  EXPECT_EQ(S.ActiveForm(), &Base);

  // Replace from within the active page's handler: the new page shows, the old one is freed
  // once the handler has returned.
  bool OldAliveInHandler = false;
  // The replacement happens inside the handler. OldAliveInHandler records that the new page is
  // already active while the old TTestForm still exists.
  Base.Button->OnClick = [&](TWebControl&) {
    TWebForm* New = Base.Session()->CreateForm<TOverForm>();
    Base.Session()->ReplaceActiveForm(New);
    OldAliveInHandler = Base.Session()->ActiveForm() == New && TTestForm::Alive == 1;
  };
  Fire(Sid, *Base.Button, "click");
  EXPECT_TRUE(OldAliveInHandler);
  // The old page is freed once the handler returns. From here on Base refers to a freed object,
  // and the test does not touch it again.
  EXPECT_EQ(TTestForm::Alive, 0);
  EXPECT_EQ(S.FormStack().size(), 1u);
  EXPECT_TRUE(S.ActiveForm()->Is<TOverForm>());

  // Releasing a page that is not on top unlinks it; the top stays.
  TOverForm* Top = static_cast<TOverForm*>(S.ActiveForm());
  // Hidden goes on top, then Top->Show brings Top back above it, so Hidden is released while it is
  // below the top.
  TOverForm* Hidden = S.CreateForm<TOverForm>();
  Hidden->Show();
  Top->Show();
  Hidden->Release();
  EXPECT_EQ(S.FormStack(), (std::vector<TWebForm*>{Top}));
  // Outside a handler, the release frees the page at once: one TOverForm is left.
  EXPECT_EQ(TOverForm::Alive, 1);
}

// Adds one control and then throws during construction, leaving a half-built page.
class TBrokenForm : public TWebForm {
 public:
  void AfterConstruction() override {
    Add<TWebLabel>("Half");
    throw Exception("broken page");
  }
};

TEST_F(WebServerTest, ExceptionsBecomeAlertsAndTheSessionGoesOn) {
  std::string Sid = Open();
  TTestForm& F = Form(Sid);
  // The message holds quotes and a closing script tag, so the alert must be escaped as script
  // text.
  F.Button->OnClick = [](TWebControl&) { throw Exception("Bad 'thing'</script>"); };
  TWebResponse R = Fire(Sid, *F.Button, "click");
  EXPECT_EQ(R.Status, 200);
  EXPECT_NE(R.Body.find("alert('Bad \\x27thing\\x27\\x3C/script\\x3E');"), std::string::npos);
  // The raw closing tag never appears next to the quote.
  EXPECT_EQ(R.Body.find("</script>'"), std::string::npos);
  // Shown once.
  EXPECT_EQ(Get("/s/" + Sid + "/").Body.find("alert('"), std::string::npos);

  // Exceptions outside the library's own type are reported too, by their what() text.
  F.Button->OnClick = [](TWebControl&) { throw std::runtime_error("std failure"); };
  EXPECT_NE(Fire(Sid, *F.Button, "click").Body.find("alert('std failure')"), std::string::npos);

  // A page whose construction fails is not left in the session.
  F.Button->OnClick = [](TWebControl&) { CurrentWebSession()->CreateForm<TBrokenForm>()->Show(); };
  EXPECT_NE(Fire(Sid, *F.Button, "click").Body.find("alert('broken page')"), std::string::npos);
  // Forms() lists every page the session holds. The page that failed in construction is not among
  // them.
  EXPECT_EQ(Session(Sid).Forms(), std::vector<TWebForm*>{&F});

  // Alert and OpenNewWindow add script to the reply. The alert text is recoded to ISO-8859-2, and
  // the address is escaped for script.
  F.Button->OnClick = [](TWebControl& B) {
    CurrentWebSession()->Alert(Cp1250("Błąd"));
    CurrentWebSession()->OpenNewWindow("/x?a='1'");
  };
  R = Fire(Sid, *F.Button, "click");
  // The literal is split so that the \xB1 escape ends there; otherwise the following d would be
  // read as one more hex digit.
  EXPECT_NE(R.Body.find("alert('B\xB3\xB1"
                        "d')"),
            std::string::npos);
  EXPECT_NE(R.Body.find("window.open('/x?a=\\x271\\x27','_blank','noopener')"), std::string::npos);
}

TEST_F(WebServerTest, RenderingEscapesValuesAndKeepsMarkupRaw) {
  std::string Sid = Open();
  TTestForm& F = Form(Sid);
  F.Edit->Text = "\"><script>";
  F.Memo->Text = "</textarea>";
  std::vector<std::string> Seen;
  // OnRenderTag replaces the opening tag of each tree item drawn. Only drawn items reach it, and
  // the caption inside is still escaped.
  F.Tree->OnRenderTag = [&Seen](const TWebTreeItem& It, std::string& Tag) {
    Seen.push_back(It.Caption);
    Tag = "<span data-x=\"1\">";
  };
  // The style sheet address and each extra header line are written into the page as given.
  F.StyleSheetUrl = "/Files/Quin/Quin.css";
  F.ExtraHeader.emplace_back("<meta http-equiv=\"content-language\" content=\"pl\" />");
  int Renders = 0;
  // OnRender runs once for each render of the page.
  F.OnRender = [&Renders](TWebForm&) { ++Renders; };
  std::string H = Get("/s/" + Sid + "/").Body;
  EXPECT_EQ(Renders, 1);
  // Markup from the fixture's form appears raw where a control takes markup, and escaped where it
  // takes plain text.
  EXPECT_NE(H.find("<b>raw</b>"), std::string::npos);
  EXPECT_NE(H.find("&lt;i&gt;one&lt;/i&gt;"), std::string::npos);
  EXPECT_NE(H.find("value=\"&quot;&gt;&lt;script&gt;\""), std::string::npos);
  EXPECT_NE(H.find("&lt;/textarea&gt;</textarea>"), std::string::npos);
  // The confirm question of a button goes through the script escaping.
  EXPECT_NE(H.find("confirm(q)"), std::string::npos);
  EXPECT_NE(H.find("'Sure? It\\x27s \\x22final\\x22'"), std::string::npos);
  EXPECT_NE(H.find("<span data-x=\"1\">Root &lt;x&gt;</span>"), std::string::npos);
  EXPECT_EQ(Seen, std::vector<std::string>{"Root <x>"});  // the child is collapsed
  EXPECT_NE(H.find("href=\"/Files/Quin/Quin.css\""), std::string::npos);
  EXPECT_NE(H.find("content=\"pl\" />"), std::string::npos);
  // A combo with nothing chosen is drawn with an empty entry valued -1 and selected.
  EXPECT_NE(H.find("<option value=\"-1\" selected></option>"), std::string::npos);
  EXPECT_NE(H.find(",20000);"), std::string::npos);
  EXPECT_EQ(H.find("Hidden"), std::string::npos);  // hidden menu item

  // A password edit is drawn with type password, and its text is not sent back in the page.
  // SubmitOnEnter writes a submit event for the edit into the page.
  F.Edit->Password = true;
  F.Edit->SubmitOnEnter = true;
  H = Get("/s/" + Sid + "/").Body;
  EXPECT_NE(H.find("type=\"password\""), std::string::npos);
  EXPECT_EQ(H.find("&lt;script&gt;"), std::string::npos);  // a password is not sent back
  EXPECT_NE(H.find(F.Edit->Id() + ":submit:"), std::string::npos);
}

TEST_F(WebServerTest, AsyncTimerRunsWithoutRenderingAndCarriesAlerts) {
  std::string Sid = Open();
  TTestForm& F = Form(Sid);
  std::string Page = F.PageId();
  auto Beat = [&](std::string Evt, std::string P) {
    // Timer beats post to the session's /async address with the event and the page id.
    return Server->Handle({"POST", "/s/" + Sid + "/async", {{{"__evt", Evt}, {"__page", P}}}});
  };
  TWebResponse R = Beat(F.Timer->Id() + ":timer:", Page);
  EXPECT_EQ(R.Status, 200);
  // With nothing queued, a timer reply is empty: the page is not rendered.
  EXPECT_EQ(R.Body, "");
  EXPECT_EQ(F.Beats, 1);
  F.Timer->OnAsyncTimer = [](TWebControl&) { CurrentWebSession()->Alert(Cp1250("Uwaga: ś")); };
  // An alert raised in a timer handler comes back as plain ISO-8859-2 text, not as a script.
  EXPECT_EQ(Beat(F.Timer->Id() + ":timer:", Page).Body, "Uwaga: \xB6");
  // The async address takes only timer events; a click is refused.
  EXPECT_EQ(Beat(F.Button->Id() + ":click:", Page).Status, 400);
  // A file asked for by a timer is not sent with a later page request.
  Write(App + "f.txt", "data");
  F.Timer->OnAsyncTimer = [this](TWebControl&) { CurrentWebSession()->SendFile(App + "f.txt"); };
  Beat(F.Timer->Id() + ":timer:", Page);
  // The file the timer asked for is dropped. The next page post answers with HTML, not the file.
  EXPECT_EQ(Post(Sid, {}).ContentType, "text/html; charset=iso-8859-2");
  F.Timer->Enabled = false;
  // A disabled timer's beats are refused.
  EXPECT_EQ(Beat(F.Timer->Id() + ":timer:", Page).Status, 400);
  // A timer of an older page only keeps the session alive.
  EXPECT_EQ(Beat(F.Timer->Id() + ":timer:", "p0").Status, 200);
}

TEST_F(WebServerTest, ADropDownTakesNothingChosenOnlyWhereItOfferedIt) {
  std::string Sid = Open();
  TTestForm& F = Form(Sid);
  // Nothing chosen yet: the page offers the empty entry.
  EXPECT_EQ(Post(Sid, {{{F.Combo->Id(), "-1"}}}).Status, 200);
  F.Combo->SetItemIndex(1);
  // Once an item is chosen, -1 is no longer offered, and 2 and -2 lie outside the items. Each
  // refusal leaves the chosen index unchanged.
  for (const char* Forged : {"-1", "2", "-2"})
    EXPECT_EQ(Post(Sid, {{{F.Combo->Id(), Forged}}}).Status, 400) << Forged;
  EXPECT_EQ(F.Combo->ItemIndex(), 1);
  EXPECT_EQ(Post(Sid, {{{F.Combo->Id(), "0"}}}).Status, 200);
  EXPECT_EQ(F.Combo->ItemIndex(), 0);
}

TEST_F(WebServerTest, SendFileAnswersWithTheFileInline) {
  std::string Sid = Open();
  TTestForm& F = Form(Sid);
  Write(App + "report.xls", "XLSDATA");
  // The name holds both a quote and a non-ASCII letter, to exercise both forms of the file name in
  // Content-Disposition.
  std::string Name = Cp1250("Raport \"ś\".xls");
  F.Button->OnClick = [&](TWebControl&) {
    CurrentWebSession()->SendFile(App + "report.xls", Name);
  };
  TWebResponse R = Fire(Sid, *F.Button, "click");
  EXPECT_EQ(R.Status, 200);
  // The file goes from disk in pieces: the answer holds it open, not in memory.
  EXPECT_TRUE(R.Body.empty());
  ASSERT_TRUE(R.File);
  // The size of 7 is the length of "XLSDATA".
  EXPECT_EQ(R.File->Size, 7u);
  EXPECT_EQ(R.File->ReadAll(), "XLSDATA");
  // The content type follows from the .xls extension.
  EXPECT_EQ(R.ContentType, "application/vnd.ms-excel");
  // In the plain filename, each quote and non-ASCII byte becomes an underscore, so "Raport
  // \"ś\".xls" turns into "Raport ___.xls". The filename* form carries the full name in UTF-8: the
  // one Windows-1250 byte becomes %C5%9B.
  EXPECT_EQ(R.Header("Content-Disposition"),
            "inline; filename=\"Raport ___.xls\"; filename*=UTF-8''Raport%20%22%C5%9B%22.xls");

  // A file that cannot be opened turns into an alert on the normal page, naming only the file's
  // base name.
  F.Button->OnClick = [&](TWebControl&) { CurrentWebSession()->SendFile(App + "none.pdf"); };
  R = Fire(Sid, *F.Button, "click");
  EXPECT_EQ(R.ContentType, "text/html; charset=iso-8859-2");
  EXPECT_NE(R.Body.find("alert('The file cannot be sent: none.pdf')"), std::string::npos);
}

TEST_F(WebServerTest, WebFilesComeOnlyFromTheAllowList) {
  std::string Sid = Open();
  std::string Other = Open();
  fs::create_directories(Files + "TMPCharts/" + Sid);
  Write(Files + "TMPCharts/" + Sid + "/chart1.png", "PNG");
  fs::create_directories(Files + "TMPReports/" + Sid);
  Write(Files + "TMPReports/" + Sid + "/r.html", "<p>");
  // link.css points outside the files folder and must be refused even though its name is allowed.
  fs::create_symlink(App + "secret.css", Files + "link.css");
  // Links inside the folder to the users file, under an allowed name or in a session folder,
  // and a folder with an allowed name.
  fs::create_symlink(Files + "Quin.pwd", Files + "users.css");
  // A relative link from inside a session folder that climbs to the users file.
  fs::create_symlink("../../Quin.pwd", Files + "TMPReports/" + Sid + "/users.html");
  fs::create_symlink(Files + "Quin.css", Files + "TMPCharts/" + Sid + "/style.png");
  // A folder whose name looks like an image.
  fs::create_directories(Files + "folder.gif");

  EXPECT_EQ(Get("/Files/Quin/Quin.css").Body, "body{}");
  EXPECT_EQ(Get("/Files/Quin/Quin.css").ContentType, "text/css");
  EXPECT_EQ(Get("/Files/Quin/flagpl.gif").ContentType, "image/gif");
  // A session's files only under the names it published.
  TWebResponse Chart = Get(Session(Sid).PublishFile(Files + "TMPCharts/" + Sid + "/chart1.png"));
  ASSERT_TRUE(Chart.File);
  EXPECT_EQ(Chart.File->ReadAll(), "PNG");
  EXPECT_EQ(Get(Session(Sid).PublishFile(Files + "TMPReports/" + Sid + "/r.html")).Status, 200);
  // These published links carry allowed extensions yet still answer 404. What the link points to
  // is checked, not only its name.
  for (const std::string& Link :
       {Files + "TMPReports/" + Sid + "/users.html", Files + "TMPCharts/" + Sid + "/style.png"})
    EXPECT_EQ(Get(Session(Sid).PublishFile(Link)).Status, 404) << Link;

  // Covers dot segments in plain, percent-encoded and backslash forms, doubled slashes, NUL, links
  // and the bare folder. It also covers missing files, other sessions' or raw session folders,
  // case variants, a folder, and the icon before it exists.
  const std::string Refused[] = {
      "/Files/Quin/Quin.pwd",
      "/Files/Quin/Surveys/Press/x.zos",
      "/Files/Quin/../secret.css",
      "/Files/Quin/Help/../../secret.css",
      "/Files/Quin/%2e%2e/secret.css",
      "/Files/Quin/%2E%2E/secret.css",
      "/Files/Quin/..%2fsecret.css",
      "/Files/Quin/..%5csecret.css",
      "/Files/Quin/..\\secret.css",
      "/Files/Quin//etc/passwd",
      "/Files/Quin/./Quin.css",
      "/Files/Quin/Quin.css%00.png",
      "/Files/Quin/link.css",
      "/Files/Quin/",
      "/Files/Quin/missing.gif",
      "/Files/Quin/TMPCharts/" + Other + "/chart1.png",
      "/Files/Quin/TMPCharts/0123456789abcdef0123456789abcdef/chart1.png",
      "/Files/Quin/TMPCharts/" + Sid,
      "/Files/Quin/tmpcharts/" + Other + "/chart1.png",
      "/Files/Quin/TMPCharts/" + Sid + "/../../Quin.pwd",
      "/Files/Quin/users.css",
      "/Files/Quin/TMPReports/" + Sid + "/users.html",
      "/Files/Quin/TMPCharts/" + Sid + "/style.png",
      "/Files/Quin/folder.gif",
      "/favicon.ico",
  };
  for (const std::string& P : Refused) EXPECT_EQ(Get(P).Status, 404) << P;
  // The page icon at the address browsers ask for; every answer carries the security headers.
  Write(Files + "favicon.ico", "ICO");
  TWebResponse Icon = Get("/favicon.ico");
  EXPECT_EQ(Icon.Body, "ICO");
  EXPECT_EQ(Icon.ContentType, "image/x-icon");
  // The same headers come on a file, a refused file and a page alike.
  for (const TWebResponse& R : {Icon, Get("/Files/Quin/missing.gif"), Get("/s/" + Sid + "/")}) {
    EXPECT_EQ(R.Header("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(R.Header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(R.Header("X-Frame-Options"), "DENY");
    EXPECT_EQ(R.Header("Content-Security-Policy"), "frame-ancestors 'none'");
  }
  // Public files may be cached for 3600 seconds, one hour.
  EXPECT_EQ(Icon.Header("Cache-Control"), "max-age=3600");
  // Whatever is below the folder, only web assets outside the session folders.
  EXPECT_EQ(Get("/Files/Quin/Surveys/Press/cover.png").Status, 200);
  // Files answer only GET; a POST gets 405.
  EXPECT_EQ(Server->Handle({"POST", "/Files/Quin/Quin.css", {}}).Status, 405);
}

TEST_F(WebServerTest, ImageFileByNameIsServedThroughTheSessionOrTheFilesUrl) {
  std::string Sid = Open();
  TTestForm& F = Form(Sid);
  Write(App + "chart.png", "IMG");
  // Add also works on a page that is already shown, creating the control there.
  TWebImageFile* Img = F.Add<TWebImageFile>("Chart");
  Img->FileName = App + "chart.png";
  Img->Tag = 7;
  std::intptr_t Got = 0;
  Img->OnClick = [&Got](TWebControl& C) { Got = C.Tag; };
  // An image outside the files folder is served through the session at /img/<control id>.
  EXPECT_EQ(Img->ImageUrl(), "/s/" + Sid + "/img/" + Img->Id());
  EXPECT_EQ(Get(Img->ImageUrl()).File->ReadAll(), "IMG");
  // The img address of a control that is no image answers 404.
  EXPECT_EQ(Get("/s/" + Sid + "/img/" + F.Button->Id()).Status, 404);
  Fire(Sid, *Img, "click");
  EXPECT_EQ(Got, 7);
  // Inside a session folder the image address is the published name. Elsewhere under the files
  // folder it is the public /Files address, with the space percent-encoded.
  Img->FileName = Files + "TMPCharts/" + Sid + "/a b.png";
  EXPECT_EQ(Img->ImageUrl(), Session(Sid).PublishFile(Img->FileName));
  Img->FileName = Files + "Surveys/Press/a b.png";
  EXPECT_EQ(Img->ImageUrl(), "/Files/Quin/Surveys/Press/a%20b.png");
}

TEST_F(WebServerTest, SessionFilesGoUnderRandomNamesOnlyWhileTheSessionLives) {
  std::string Sid = Open();
  fs::create_directories(Files + "TMPReports/" + Sid);
  Write(Files + "TMPReports/" + Sid + "/report.html", "<p>print</p>");
  Write(Files + "TMPReports/" + Sid + "/other.html", "<p>other</p>");
  TWebSession& S = Session(Sid);
  // With true, the address falls under /FilesNC/ instead of /Files/.
  const std::string Url = S.PublishFile(Files + "TMPReports/" + Sid + "/report.html", true);
  // A name of its own (the same for the same file), never the session's identifier.
  EXPECT_EQ(Url.rfind("/FilesNC/Quin/TMPReports/", 0), 0u) << Url;
  // The address is the prefix, a 32-character name and ".html", which is 5 characters.
  EXPECT_EQ(Url.size(), std::string("/FilesNC/Quin/TMPReports/").size() + 32 + 5);
  EXPECT_EQ(Url.find(Sid), std::string::npos);
  // Publishing the same file again returns the same name.
  EXPECT_EQ(S.PublishFile(Files + "TMPReports/" + Sid + "/report.html", true), Url);
  const std::string Other = S.PublishFile(Files + "TMPReports/" + Sid + "/other.html");
  // The last 37 characters are the name plus ".html". Two files get two names.
  EXPECT_NE(Other.substr(Other.size() - 37), Url.substr(Url.size() - 37));
  TWebResponse R = Get(Url);
  EXPECT_EQ(R.Status, 200);
  ASSERT_TRUE(R.File);
  EXPECT_EQ(R.File->ReadAll(), "<p>print</p>");
  // Session files must not be cached.
  EXPECT_EQ(R.Header("Cache-Control"), "no-store");
  // The place on disk is no address, and only the session's own folders publish.
  EXPECT_EQ(Get("/FilesNC/Quin/TMPReports/" + Sid + "/report.html").Status, 404);
  EXPECT_EQ(Get("/Files/Quin/TMPReports/" + Sid + "/report.html").Status, 404);
  // Only files under the session's own folders can be published. A shared file and another
  // session's folder throw.
  EXPECT_THROW(S.PublishFile(Files + "Quin.css"), Exception);
  EXPECT_THROW(S.PublishFile(Files + "TMPReports/" + Open() + "/report.html"), Exception);
  // The sessions end: their names serve nothing.
  EXPECT_TRUE(Server->Stop());
  EXPECT_EQ(Get(Url).Status, 404);
}

TEST_F(WebServerTest, TimeoutClosesTheSessionWithItsBindings) {
  TWebServerSettings S;
  S.AppPath = App;
  // A 30 ms timeout lets the session expire almost at once.
  S.SessionTimeout = std::chrono::milliseconds(30);
  Server = std::make_unique<TWebServer>(S);
  Server->OnNewSession = [this](TWebSession& S) {
    Track(S);
    S.SetData(std::make_unique<TTestData>());
    S.CreateForm<TTestForm>()->Show();
  };
  auto LM = New<TOrvLangManager>("enu");
  // SessionLangManager picks the language manager for each session. Here every session gets LM.
  Server->SessionLangManager = [&LM](TWebSession&) { return LM.get(); };
  std::mutex M;
  std::condition_variable Cv;
  std::vector<std::string> Closed;
  bool BoundInClose = false;
  // The close handler runs with the session bound to its thread and its language manager current,
  // while its data and pages are still alive.
  Server->OnCloseSession = [&](TWebSession& Ses) {
    std::lock_guard<std::mutex> G(M);
    BoundInClose = CurrentWebSession() == &Ses && &CurrentLangManager() == LM.get() &&
                   Ses.Data() != nullptr && TTestForm::Alive > 0;
    Closed.push_back(Ses.Id());
    Cv.notify_all();
  };
  std::string Sid = Open();
  {
    std::unique_lock<std::mutex> G(M);
    // Waits up to 60 seconds for the timeout to close the session.
    ASSERT_TRUE(Cv.wait_for(G, std::chrono::seconds(60), [&] { return !Closed.empty(); }));
  }
  // The session object and pages are freed right after the close handler.
  for (int I = 0; I < 10000 && TTestData::Alive > 0; ++I)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(Closed, std::vector<std::string>{Sid});
  EXPECT_TRUE(BoundInClose);
  EXPECT_EQ(Server->SessionCount(), 0u);
  EXPECT_EQ(TTestData::Alive, 0);
  EXPECT_EQ(TTestForm::Alive, 0);
  // The ended session's page leads to a new session in its language.
  TWebResponse R = Get("/s/" + Sid + "/");
  EXPECT_EQ(R.Status, 303);
  // Location is "/s/<id>/", so skipping the 3 characters "/s/" leaves the 32-character id.
  TWebSession& After = Session(R.Header("Location").substr(3, 32));
  EXPECT_TRUE(After.FollowsEndedSession());
  EXPECT_EQ(After.EndedLangCode(), "enu");
  Server.reset();  // while the close handler's locals still exist
}

TEST_F(WebServerTest, StopClosesEverySession) {
  std::atomic<int> Closed{0};
  Server->OnCloseSession = [&Closed](TWebSession&) { ++Closed; };
  // Two open sessions; Stop must run the close handler for each one before freeing their data.
  Open();
  Open();
  Server->Stop();
  EXPECT_EQ(Closed, 2);
  EXPECT_EQ(TTestData::Alive, 0);
}

TEST_F(WebServerTest, StopClosesTheSessionsOfEachOpeningThreadInTurnAndTheThreadsAtOnce) {
  // Not logged on, opened by three threads from addresses of their own (each address keeps at
  // most 50 such sessions).
  constexpr int Openers = 3, Each = 40;
  std::mutex M;
  std::map<std::string, std::thread::id> OpenedOn;
  {
    std::vector<std::thread> Threads;
    for (int T = 0; T < Openers; ++T)
      Threads.emplace_back([&, T] {
        for (int I = 0; I < Each; ++I) {
          // The fourth field is the client address. Each thread uses its own, so 40 sessions per
          // address stay under that address's cap.
          TWebResponse R = Server->Handle({"GET", "/", {}, "10.0.0." + std::to_string(T)});
          std::lock_guard<std::mutex> G(M);
          EXPECT_EQ(R.Status, 302);
          // The id is cut out of the "/s/<id>/" redirect, and the thread that opened it is
          // recorded.
          OpenedOn[R.Header("Location").substr(3, 32)] = std::this_thread::get_id();
        }
      });
    for (std::thread& T : Threads) T.join();
  }
  ASSERT_EQ(OpenedOn.size(), std::size_t(Openers * Each));
  std::condition_variable Cv;
  std::map<std::string, int> Closed;
  std::map<std::thread::id, std::set<std::thread::id>> ClosersOf;  // by opening thread
  int Running = 0, MostAtOnce = 0, Unbound = 0;
  bool Waited = false;
  Server->OnCloseSession = [&](TWebSession& S) {
    std::unique_lock<std::mutex> G(M);
    ++Closed[S.Id()];
    ClosersOf[OpenedOn.at(S.Id())].insert(std::this_thread::get_id());
    // Counts closes that run without the session bound to the thread or without its data or active
    // page.
    if (CurrentWebSession() != &S || !S.Data() || !S.ActiveForm()) ++Unbound;
    MostAtOnce = std::max(MostAtOnce, ++Running);
    Cv.notify_all();
    // The first close waits for a second one beside it; closed one after the other, none
    // comes (and the wait ends unanswered).
    if (!Waited) {
      Waited = true;
      // Only the first close waits, because Waited is set before the wait. The wait succeeds only
      // if another opener's sessions are closing on another thread at the same time.
      Cv.wait_for(G, std::chrono::seconds(30), [&] { return MostAtOnce >= 2; });
    }
    --Running;
  };
  EXPECT_TRUE(Server->Stop());
  EXPECT_GE(MostAtOnce, 2);
  // No more closes run at once than there are opening threads.
  EXPECT_LE(MostAtOnce, Openers);
  ASSERT_EQ(Closed.size(), OpenedOn.size());
  for (const auto& [Id, Times] : Closed) {
    EXPECT_EQ(Times, 1) << Id;
    EXPECT_EQ(OpenedOn.count(Id), 1u) << Id;
  }
  // The sessions one thread opened were closed by one thread.
  EXPECT_EQ(ClosersOf.size(), std::size_t(Openers));
  // All the sessions one thread opened were closed by a single thread.
  for (const auto& [Opener, Closers] : ClosersOf) EXPECT_EQ(Closers.size(), 1u);
  EXPECT_EQ(Unbound, 0);
  // Freed when Stop returns, pages and data objects.
  EXPECT_EQ(Server->SessionCount(), 0u);
  EXPECT_EQ(TTestData::Alive, 0);
  EXPECT_EQ(TTestForm::Alive, 0);
}

TEST_F(WebServerTest, OneSessionAtATimeWhileSessionsRunInParallel) {
  std::string A = Open(), B = Open();
  TTestForm& FA = Form(A);
  TTestForm& FB = Form(B);
  std::string PageA = FA.PageId(), PageB = FB.PageId();
  auto LM = New<TOrvLangManager>("plk");
  Server->SessionLangManager = [&LM](TWebSession&) { return LM.get(); };

  // Session A's handler waits for session B's handler to start: only parallel sessions let
  // it go on.
  std::mutex M;
  std::condition_variable Cv;
  bool AStarted = false, BStarted = false, ASawB = false, BSawA = false;
  std::atomic<int> InsideA{0};
  std::atomic<int> MaxInsideA{0};
  std::atomic<bool> Bound{true};
  FA.Button->OnClick = [&](TWebControl&) {
    // InsideA counts A's handlers running at once. It must never pass 1, since a session handles
    // one request at a time.
    int N = ++InsideA;
    MaxInsideA = std::max(MaxInsideA.load(), N);
    if (CurrentWebSession()->Id() != A || &CurrentLangManager() != LM.get()) Bound = false;
    {
      std::unique_lock<std::mutex> G(M);
      AStarted = true;
      Cv.notify_all();
      // A waits for B's handler. If sessions ran one after another, the wait would time out after
      // 60 seconds and ASawB would stay false.
      if (Cv.wait_for(G, std::chrono::seconds(60), [&] { return BStarted; })) ASawB = true;
    }
    // The short sleep keeps A's handler inside a little longer, so a second A request that was let
    // in would overlap and raise MaxInsideA.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    --InsideA;
  };
  FB.Button->OnClick = [&](TWebControl&) {
    if (CurrentWebSession()->Id() != B) Bound = false;
    std::unique_lock<std::mutex> G(M);
    BStarted = true;
    Cv.notify_all();
    BSawA = Cv.wait_for(G, std::chrono::seconds(60), [&] { return AStarted; });
  };
  auto Press = [&](const std::string& Sid, const std::string& Page, const std::string& Id) {
    // Each press posts straight to the server with the page id and a click event.
    Server->Handle({"POST", "/s/" + Sid + "/", {{{"__page", Page}, {"__evt", Id + ":click:"}}}});
  };
  std::vector<std::thread> Threads;
  // Four threads press A's button and one presses B's.
  for (int I = 0; I < 4; ++I) Threads.emplace_back(Press, A, PageA, FA.Button->Id());
  Threads.emplace_back(Press, B, PageB, FB.Button->Id());
  for (auto& T : Threads) T.join();
  EXPECT_TRUE(ASawB);
  EXPECT_TRUE(BSawA);
  EXPECT_EQ(MaxInsideA, 1);
  EXPECT_TRUE(Bound);
  // After the requests, no session is left bound to the test thread.
  EXPECT_EQ(CurrentWebSession(), nullptr);
  Server.reset();  // while the language callback's manager still exists
}

}  // namespace
}  // namespace quin
