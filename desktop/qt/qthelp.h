// The help of a desktop program on Qt. A help file is a Qt resource file ("program_enu.rcc")
// holding the help's pages as HTML: "Contents.html", the start page, whose links list the
// topics in their order, and one page per topic ("Glossary.html" for the topic "Glossary"),
// whose keywords (<meta name="keywords" content="one; two">) make the index. The help window
// shows a page beside the three views of the help: the contents, the index and the search
// (the topics that hold every word typed).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "desktop/orvdeskapp.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace quin::qt {

// The help window over the pages of the help file registered by the viewer.
class TQtHelpWindow : public QWidget {
 public:
  enum TView { vContents, vIndex, vSearch };
  TQtHelpWindow();
  ~TQtHelpWindow() override;

  // Shows a view and puts the focus into it.
  void ShowView(TView View);
  // Shows the page of Topic; a topic without a page shows that no help text is available.
  void ShowTopic(const QString& Topic);
  // The topic shown ("Contents" for the start page).
  const QString& Topic() const { return FTopic; }
  // The topics that hold every word of Words (case ignored), in the order of the contents.
  std::vector<QString> FindTopics(const QString& Words) const;
  // The title of a topic's page (its <title>); the topic's name when it has none.
  QString TopicTitle(const QString& Topic) const;

  QTabWidget* Views() { return FViews; }
  QListWidget* ContentsList() { return FContentsList; }
  QLineEdit* IndexEdit() { return FIndexEdit; }
  QListWidget* IndexList() { return FIndexList; }
  QLineEdit* SearchEdit() { return FSearchEdit; }
  QPushButton* SearchButton() { return FSearchButton; }
  QListWidget* SearchResults() { return FSearchResults; }
  QTextBrowser* Page() { return FPage; }

 private:
  struct TPage {
    QString Topic, Title, Html, PlainText;
    QStringList Keywords;
  };
  void ApplyTexts();
  void ReadPages();
  void FillIndex();
  void IndexTextEdited(const QString& Text);
  void Search();
  void ShowItemTopic(const QListWidgetItem* Item);
  void LinkClicked(const QUrl& Url);
  const TPage* FindPage(const QString& Topic) const;

  std::vector<TPage> FPages;  // the start page, then the topics of the contents
  QString FTopic;
  QTabWidget* FViews;
  QListWidget* FContentsList;
  QLabel* FIndexLabel;
  QLineEdit* FIndexEdit;
  QListWidget* FIndexList;
  QPushButton* FIndexButton;
  QLabel* FSearchLabel;
  QLineEdit* FSearchEdit;
  QPushButton* FSearchButton;
  QListWidget* FSearchResults;
  QTextBrowser* FPage;
};

// The help viewer of a desktop program on Qt: one help window, for the help file of the last
// call. A help file that is missing or cannot be read is an error box naming it.
class TQtHelpViewer : public TOrvHelpViewer {
 public:
  TQtHelpViewer() = default;
  ~TQtHelpViewer() override;
  TQtHelpViewer(const TQtHelpViewer&) = delete;
  TQtHelpViewer& operator=(const TQtHelpViewer&) = delete;

  std::string FileExtension() const override { return ".rcc"; }
  // The start page in the contents view.
  void ShowContents(const std::string& HelpFile) override;
  void ShowIndex(const std::string& HelpFile) override;
  void ShowSearch(const std::string& HelpFile) override;
  void ShowTopic(const std::string& HelpFile, const std::string& Topic) override;
  // Closes the help window.
  void Close() override;
  // The help window; null while none is open.
  TQtHelpWindow* Window() { return FWindow; }

 private:
  // The window of HelpFile, shown and in front; null when the file cannot be read.
  TQtHelpWindow* Open(const std::string& HelpFile);
  void Unregister();
  QPointer<TQtHelpWindow> FWindow;
  std::string FRegistered;  // the help file whose pages are registered
};

}  // namespace quin::qt
