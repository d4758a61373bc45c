/*
 * Implements the help window and the viewer that drives it. The viewer registers the help file as
 * a Qt resource under a fixed root, replacing any file registered before, and keeps a single
 * window. On construction the window reads the start page and every page its links name, and
 * builds from them the contents list, the keyword index and the plain text the search looks
 * through. Every list keeps its item's topic in the user-role data, so clicks, the index and
 * search results all end in ShowTopic.
 */
#include "desktop/qt/qthelp.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QResource>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "base/collation.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvdialogs.h"
#include "base/text.h"
#include "desktop/orvrecents.h"
#include "desktop/qt/qtforms.h"

namespace quin::qt {

namespace {

// Where the pages of the help file registered last lie among the program's resources.
const QString kHelpRoot = "/quinhelp";
// The page the window opens on and whose links make the contents; it is read like any other topic,
// so it must pass IsTopicName.
const QString kStartTopic = "Contents";
// A help file, and each page in it, larger than these is not read.
constexpr qint64 kMaxHelpFileSize = qint64(64) << 20;
// 64 << 20 is 64 MiB for the whole file and 1 << 20 is 1 MiB for a page; a page over its limit is
// treated as missing.
constexpr qint64 kMaxHelpPageSize = qint64(1) << 20;

// A topic names a page of the help file, never a path.
bool IsTopicName(const QString& Topic) {
  // Letters, digits and underscores, 1 to 64 of them, so a topic can go into a resource path
  // without leaving the help root: "../x" and "a/b" fail.
  static const QRegularExpression Plain("^[A-Za-z0-9_]{1,64}$");
  return Plain.match(Topic).hasMatch();
}

// The topic a link of a page leads to ("Glossary.html#terms" leads to "Glossary"); empty for
// an address outside the help.
QString TopicOfLink(const QUrl& Url) {
  // Relative links (no scheme) and qrc: links stay inside the help; http, mailto and every other
  // scheme give an empty topic.
  if (!Url.scheme().isEmpty() && Url.scheme() != "qrc") return {};
  // completeBaseName drops the directory and the last extension, so "/quinhelp/Glossary.html"
  // gives "Glossary"; the fragment is not part of the path.
  const QString Topic = QFileInfo(Url.path()).completeBaseName();
  return IsTopicName(Topic) ? Topic : QString();
}

QString HelpText(const char* Utf8) { return ToQ(TranslateLiteral(Utf8)); }

}  // namespace

// ---- the window

TQtHelpWindow::TQtHelpWindow() {
  setObjectName("HelpWindow");
  // The help does not keep the program running once its main window has closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  // A window the user closes is deleted; the viewer's QPointer then reads null and its next Open
  // builds a new window.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* Split = new QSplitter(this);
  FViews = new QTabWidget(Split);
  FViews->setObjectName("HelpViews");
  FContentsList = new QListWidget;
  FContentsList->setObjectName("HelpContents");
  // Tabs are added in TView order (contents 0, index 1, search 2), because ShowView and ApplyTexts
  // address the tabs by that enum.
  FViews->addTab(FContentsList, QString());

  auto* IndexPage = new QWidget;
  auto* IndexColumn = new QVBoxLayout(IndexPage);
  FIndexLabel = new QLabel(IndexPage);
  FIndexEdit = new QLineEdit(IndexPage);
  FIndexEdit->setObjectName("HelpIndexEdit");
  FIndexLabel->setBuddy(FIndexEdit);
  FIndexList = new QListWidget(IndexPage);
  FIndexList->setObjectName("HelpIndex");
  FIndexButton = new QPushButton(IndexPage);
  FIndexButton->setObjectName("HelpIndexShow");
  IndexColumn->addWidget(FIndexLabel);
  IndexColumn->addWidget(FIndexEdit);
  IndexColumn->addWidget(FIndexList, 1);
  IndexColumn->addWidget(FIndexButton, 0, Qt::AlignRight);
  FViews->addTab(IndexPage, QString());

  auto* SearchPage = new QWidget;
  auto* SearchColumn = new QVBoxLayout(SearchPage);
  FSearchLabel = new QLabel(SearchPage);
  FSearchEdit = new QLineEdit(SearchPage);
  FSearchEdit->setObjectName("HelpSearchEdit");
  FSearchLabel->setBuddy(FSearchEdit);
  FSearchButton = new QPushButton(SearchPage);
  FSearchButton->setObjectName("HelpSearchButton");
  FSearchResults = new QListWidget(SearchPage);
  FSearchResults->setObjectName("HelpSearchResults");
  SearchColumn->addWidget(FSearchLabel);
  SearchColumn->addWidget(FSearchEdit);
  SearchColumn->addWidget(FSearchButton, 0, Qt::AlignRight);
  SearchColumn->addWidget(FSearchResults, 1);
  FViews->addTab(SearchPage, QString());

  FPage = new QTextBrowser(Split);
  FPage->setObjectName("HelpPage");
  // The browser follows no link itself; anchorClicked goes to LinkClicked, which keeps navigation
  // inside the help and hands only web and mail links to the shell.
  FPage->setOpenLinks(false);
  Split->addWidget(FViews);
  Split->addWidget(FPage);
  Split->setStretchFactor(1, 1);
  Split->setSizes({300, 600});
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(6, 6, 6, 6);
  Layout->addWidget(Split);
  resize(900, 600);

  // A click shows a topic of the contents or of the search's list; in the index a click only
  // selects, and a double click, Enter or the button shows the topic.
  auto Show = [this](QListWidgetItem* Item) { ShowItemTopic(Item); };
  for (QListWidget* L : {FContentsList, FIndexList, FSearchResults})
    QObject::connect(L, &QListWidget::itemActivated, this, Show);
  for (QListWidget* L : {FContentsList, FSearchResults})
    QObject::connect(L, &QListWidget::itemClicked, this, Show);
  QObject::connect(FIndexEdit, &QLineEdit::textEdited, this,
                   [this](const QString& T) { IndexTextEdited(T); });
  auto ShowIndexed = [this] { ShowItemTopic(FIndexList->currentItem()); };
  QObject::connect(FIndexEdit, &QLineEdit::returnPressed, this, ShowIndexed);
  QObject::connect(FIndexButton, &QPushButton::clicked, this, ShowIndexed);
  QObject::connect(FSearchEdit, &QLineEdit::returnPressed, this, [this] { Search(); });
  QObject::connect(FSearchButton, &QPushButton::clicked, this, [this] { Search(); });
  QObject::connect(FPage, &QTextBrowser::anchorClicked, this,
                   [this](const QUrl& U) { LinkClicked(U); });

  ApplyTexts();
  // Reads from the resource root as it is registered now, so the viewer registers the help file
  // before it creates the window.
  ReadPages();
}

TQtHelpWindow::~TQtHelpWindow() = default;

void TQtHelpWindow::ApplyTexts() {
  QString Title = HelpText("<PLK>Pomoc<ENU>Help");
  // With the application title "Survey" the window title reads "Survey - Help"; without a title it
  // is just the translated word.
  if (TOrvDesktopApp* App = DesktopApp(); App && !App->Title.empty())
    Title = ToQ(App->Title) + " - " + Title;
  setWindowTitle(Title);
  FViews->setTabText(vContents, HelpText("<PLK>Spis treści<ENU>Contents"));
  FViews->setTabText(vIndex, HelpText("<PLK>Indeks<ENU>Index"));
  FViews->setTabText(vSearch, HelpText("<PLK>Szukaj<ENU>Search"));
  FIndexLabel->setText(
      HelpText("<PLK>&Wpisz szukane słowo kluczowe:<ENU>&Type in the keyword to find:"));
  FIndexButton->setText(HelpText("<PLK>&Wyświetl<ENU>&Display"));
  FSearchLabel->setText(
      HelpText("<PLK>&Wpisz słowa do wyszukania:<ENU>&Type in the words to search for:"));
  FSearchButton->setText(HelpText("<PLK>Wyświetl &tematy<ENU>&List topics"));
}

// The start page and the pages its links lead to, in their order; then the contents and the
// index made of them.
void TQtHelpWindow::ReadPages() {
  FPages.clear();
  auto Read = [this](const QString& Topic) {
    // Skips invalid names and topics already read, so a topic linked twice, or a link back to the
    // start page, is read once.
    if (!IsTopicName(Topic) || FindPage(Topic)) return;
    QFile F(":" + kHelpRoot + "/" + Topic + ".html");
    // A missing or oversized page is left out without a message; its contents entry is still
    // added, and showing it falls back to the no-text page.
    if (!F.open(QIODevice::ReadOnly) || F.size() > kMaxHelpPageSize) return;
    TPage P;
    P.Topic = Topic;
    P.Html = QString::fromUtf8(F.readAll());
    QTextDocument Doc;
    Doc.setHtml(P.Html);
    P.Title = Doc.metaInformation(QTextDocument::DocumentTitle).trimmed();
    P.PlainText = Doc.toPlainText();
    // Finds only the first tag in the form name="keywords" content="...", with the name first and
    // double quotes; content "one; two;;" yields "one" and "two", and each part goes through the
    // HTML parser so that "&amp;" becomes "&".
    static const QRegularExpression Meta(
        R"re(<meta\s+name\s*=\s*"keywords"\s+content\s*=\s*"([^"]*)")re",
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch M = Meta.match(P.Html); M.hasMatch())
      for (const QString& K : M.captured(1).split(';', Qt::SkipEmptyParts)) {
        const QString Keyword = QTextDocumentFragment::fromHtml(K).toPlainText().trimmed();
        if (!Keyword.isEmpty()) P.Keywords << Keyword;
      }
    FPages.push_back(std::move(P));
  };
  // Read first, so FPages.front() is always the start page when FPages is not empty.
  Read(kStartTopic);
  FContentsList->clear();
  // Without a start page the contents stay empty and FillIndex is not called.
  if (FPages.empty()) return;
  // The links of the start page: each fragment of a link holds a part of its caption.
  std::vector<std::pair<QString, QString>> Links;  // topic, caption
  QTextDocument Start;
  Start.setHtml(FPages.front().Html);
  // A caption with mixed formatting, such as <a href="A.html">The <b>first</b></a>, splits into
  // fragments with the same href; consecutive ones are joined into the single entry "The first".
  // LastHref starts empty in each block and is cleared after text that is not a link, so two links
  // to one topic with text between them stay two entries.
  for (QTextBlock B = Start.begin(); B.isValid(); B = B.next()) {
    QString LastHref;
    for (auto It = B.begin(); !It.atEnd(); ++It) {
      const QTextFragment Frag = It.fragment();
      const QTextCharFormat Fmt = Frag.charFormat();
      const QString Href = Fmt.isAnchor() ? Fmt.anchorHref() : QString();
      const QString Topic = Href.isEmpty() ? QString() : TopicOfLink(QUrl(Href));
      if (!Topic.isEmpty() && Href == LastHref && !Links.empty())
        Links.back().second += Frag.text();
      else if (!Topic.isEmpty())
        Links.emplace_back(Topic, Frag.text());
      LastHref = Topic.isEmpty() ? QString() : Href;
    }
  }
  for (const auto& [Topic, Caption] : Links) {
    if (Topic == kStartTopic) continue;
    bool Listed = false;
    // A topic linked again later keeps only the caption of its first link.
    for (int I = 0; I < FContentsList->count() && !Listed; ++I)
      Listed = FContentsList->item(I)->data(Qt::UserRole).toString() == Topic;
    if (Listed) continue;
    Read(Topic);
    auto* Item = new QListWidgetItem(Caption.simplified(), FContentsList);
    Item->setData(Qt::UserRole, Topic);
  }
  // Runs after every page is read, since the index needs the keywords and titles of all of them.
  FillIndex();
}

// The keywords of every page in the alphabetical order of the program's language; a keyword of
// several pages is shown with each page's title.
void TQtHelpWindow::FillIndex() {
  struct TEntry {
    QString Text, Topic;
    std::string Key;
  };
  std::vector<TEntry> Entries;
  const TOrvCollator Order(CurrentLangManager().Current());
  // Counted by sort key, so keywords whose collation keys are equal count as one keyword.
  std::map<std::string, int> Pages;  // of each keyword
  for (const TPage& P : FPages)
    for (const QString& K : P.Keywords) {
      Entries.push_back({K, P.Topic, Order.SortKey(FromQ(K))});
      ++Pages[Entries.back().Key];
    }
  for (TEntry& E : Entries)
    if (Pages[E.Key] > 1) {
      E.Text += " (" + TopicTitle(E.Topic) + ")";
      // The key is computed again so that the page title also orders the two rows.
      E.Key = Order.SortKey(FromQ(E.Text));
    }
  // The stable sort keeps the page order for entries whose keys are equal.
  std::stable_sort(Entries.begin(), Entries.end(),
                   [](const TEntry& A, const TEntry& B) { return A.Key < B.Key; });
  FIndexList->clear();
  for (const TEntry& E : Entries) {
    auto* Item = new QListWidgetItem(E.Text, FIndexList);
    Item->setData(Qt::UserRole, E.Topic);
  }
}

// The pointer stays valid only until FPages changes; ReadPages clears and refills it.
const TQtHelpWindow::TPage* TQtHelpWindow::FindPage(const QString& Topic) const {
  for (const TPage& P : FPages)
    if (P.Topic == Topic) return &P;
  return nullptr;
}

QString TQtHelpWindow::TopicTitle(const QString& Topic) const {
  const TPage* P = FindPage(Topic);
  return P && !P->Title.isEmpty() ? P->Title : Topic;
}

void TQtHelpWindow::ShowView(TView View) {
  FViews->setCurrentIndex(View);
  QWidget* Focus = View == vIndex    ? static_cast<QWidget*>(FIndexEdit)
                   : View == vSearch ? static_cast<QWidget*>(FSearchEdit)
                                     : static_cast<QWidget*>(FContentsList);
  Focus->setFocus();
}

void TQtHelpWindow::ShowTopic(const QString& Topic) {
  // Set even when the topic has no page, because LinkClicked compares later links against it.
  FTopic = Topic;
  const TPage* P = FindPage(Topic);
  QString Html;
  if (P) {
    Html = P->Html;
  } else if (QFile F(":" + kHelpRoot + "/" + Topic + ".html");
             IsTopicName(Topic) && F.open(QIODevice::ReadOnly) && F.size() <= kMaxHelpPageSize) {
    Html = QString::fromUtf8(F.readAll());  // a page the contents do not list
  } else {
    Html = HelpText(
        "<PLK>Przepraszamy<br>Brak tekstu pomocy do niniejszego tematu...<ENU>Sorry<br>No help "
        "text available for this topic...");
  }
  FPage->setHtml(Html);
  // The list's signals are held while its selection follows the shown page, so this programmatic
  // selection notifies no listener.
  const QSignalBlocker Quiet(FContentsList);
  // Clearing the row first leaves nothing selected when the topic is not in the contents.
  FContentsList->setCurrentRow(-1);
  for (int I = 0; I < FContentsList->count(); ++I)
    if (FContentsList->item(I)->data(Qt::UserRole).toString() == Topic)
      FContentsList->setCurrentRow(I);
}

void TQtHelpWindow::ShowItemTopic(const QListWidgetItem* Item) {
  // currentItem is null when the index is empty or has no selection.
  if (!Item) return;
  const QString Topic = Item->data(Qt::UserRole).toString();
  // The "No topics found" row carries no topic, so it never leads anywhere.
  if (!Topic.isEmpty()) ShowTopic(Topic);
}

void TQtHelpWindow::IndexTextEdited(const QString& Text) {
  // Blank text leaves the current selection as it is.
  if (Text.trimmed().isEmpty()) return;
  for (int I = 0; I < FIndexList->count(); ++I)
    if (FIndexList->item(I)->text().startsWith(Text.trimmed(), Qt::CaseInsensitive)) {
      FIndexList->setCurrentRow(I);
      FIndexList->scrollToItem(FIndexList->item(I), QAbstractItemView::PositionAtTop);
      return;
    }
}

std::vector<QString> TQtHelpWindow::FindTopics(const QString& Words) const {
  static const QRegularExpression Blanks("\\s+");
  const QStringList List = Words.split(Blanks, Qt::SkipEmptyParts);
  std::vector<QString> Found;
  if (List.isEmpty()) return Found;
  for (const TPage& P : FPages) {
    if (P.Topic == kStartTopic) continue;  // the start page lists every topic
    // Each word must occur as a substring, so "data sum" matches a page that holds "database" and
    // "summary"; results keep the FPages order, which is the order of the contents.
    if (std::all_of(List.begin(), List.end(), [&](const QString& W) {
          return P.PlainText.contains(W, Qt::CaseInsensitive) ||
                 P.Title.contains(W, Qt::CaseInsensitive);
        }))
      Found.push_back(P.Topic);
  }
  return Found;
}

void TQtHelpWindow::Search() {
  FSearchResults->clear();
  // Blank input only clears the list.
  if (FSearchEdit->text().trimmed().isEmpty()) return;
  const std::vector<QString> Found = FindTopics(FSearchEdit->text());
  for (const QString& Topic : Found) {
    auto* Item = new QListWidgetItem(TopicTitle(Topic), FSearchResults);
    Item->setData(Qt::UserRole, Topic);
  }
  if (Found.empty()) {
    auto* None = new QListWidgetItem(HelpText("<PLK>Nie znaleziono tematów.<ENU>No topics found."),
                                     FSearchResults);
    // No flags, so the placeholder can be neither selected nor activated.
    None->setFlags(Qt::NoItemFlags);
  }
}

void TQtHelpWindow::LinkClicked(const QUrl& Url) {
  const QString Topic = TopicOfLink(Url);
  if (!Topic.isEmpty()) {
    // A link to an anchor on the page already shown only scrolls, without loading the page again.
    if (Topic != FTopic) ShowTopic(Topic);
    if (Url.hasFragment()) FPage->scrollToAnchor(Url.fragment());
    return;
  }
  // Other schemes (file: among them) are ignored, and without an application object web and mail
  // links do nothing either.
  static const QStringList Outside{"http", "https", "mailto"};
  if (TOrvDesktopApp* App = DesktopApp(); App && Outside.contains(Url.scheme()))
    App->ShellOpen(Url.toString(QUrl::FullyEncoded).toStdString());
}

// ---- the viewer

TQtHelpViewer::~TQtHelpViewer() {
  // The QPointer is null when the user has already closed the window, and deleting null does
  // nothing; the window goes before the resource root it reads from is unregistered.
  delete FWindow.data();
  Unregister();
}

void TQtHelpViewer::Unregister() {
  if (FRegistered.empty()) return;
  // Unregisters with the same file and root used in Open.
  QResource::unregisterResource(PathToQ(FRegistered), kHelpRoot);
  FRegistered.clear();
}

TQtHelpWindow* TQtHelpViewer::Open(const std::string& HelpFile) {
  // Compares path strings: the same file under another path is registered again. Close first
  // removes the window built from the old file's pages.
  if (FRegistered != HelpFile) {
    Close();
    if (!CheckHelpFile(HelpFile)) return nullptr;
    // The file's size is checked before registering; CheckHelpFile has already reported a missing
    // file.
    if (QFileInfo(PathToQ(HelpFile)).size() > kMaxHelpFileSize ||
        !QResource::registerResource(PathToQ(HelpFile), kHelpRoot)) {
      ErrorBox(Format(TranslateLiteral("<PLK>Nie można odczytać pliku pomocy %s<ENU>The help "
                                       "file %s cannot be read"),
                      {FileNameText(HelpFile)}, CurrentLangManager().FormatSettings));
      return nullptr;
    }
    // Set only on success; after a failure nothing is registered, because Close has already
    // unregistered the earlier file.
    FRegistered = HelpFile;
  }
  // FWindow is null before the first call and after the user closes the window.
  if (!FWindow) {
    FWindow = new TQtHelpWindow;
    FWindow->ShowTopic(kStartTopic);
  }
  FWindow->show();
  FWindow->raise();
  FWindow->activateWindow();
  return FWindow;
}

void TQtHelpViewer::ShowContents(const std::string& HelpFile) {
  if (TQtHelpWindow* W = Open(HelpFile)) {
    // Returns to the start page even when the window was showing another topic.
    W->ShowTopic(kStartTopic);
    W->ShowView(TQtHelpWindow::vContents);
  }
}

void TQtHelpViewer::ShowIndex(const std::string& HelpFile) {
  if (TQtHelpWindow* W = Open(HelpFile)) W->ShowView(TQtHelpWindow::vIndex);
}

void TQtHelpViewer::ShowSearch(const std::string& HelpFile) {
  if (TQtHelpWindow* W = Open(HelpFile)) W->ShowView(TQtHelpWindow::vSearch);
}

void TQtHelpViewer::ShowTopic(const std::string& HelpFile, const std::string& Topic) {
  if (TQtHelpWindow* W = Open(HelpFile)) {
    W->ShowTopic(ToQ(Topic));
    // An unknown topic shows the no-text page; in the contents view a listed topic shows its row
    // selected.
    W->ShowView(TQtHelpWindow::vContents);
  }
}

void TQtHelpViewer::Close() {
  if (FWindow) {
    // The window goes once control is back in the event loop (a click of its own may have led
    // here); until then it is hidden.
    FWindow->hide();
    FWindow->deleteLater();
    // Cleared at once, so the next Open builds a new window without waiting for the deferred
    // deletion to null the QPointer.
    FWindow = nullptr;
  }
  // Unregistered right away; the window waiting for deletion is already hidden.
  Unregister();
}

}  // namespace quin::qt
