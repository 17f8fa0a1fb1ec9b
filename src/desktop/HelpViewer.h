// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// THelpViewer: the program's own window for its help pages, so that help works on a desktop
// with no browser at all. A page browser with the contents, back and forward, links between
// the pages, and a button that hands the page to the desktop's browser where there is one.
#include <QUrl>
#include <QWidget>

class QKeyEvent;
class QMoveEvent;
class QShowEvent;
class QPushButton;
class QTextBrowser;

namespace bs {

class THelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit THelpViewer(QWidget* parent = nullptr);

    // The one viewer of the process, made on first use.
    static THelpViewer& Instance();
    // Closes the viewer of the process, if there is one.
    static void CloseInstance();

    // Shows `page` (a local file, with or without a fragment), brings the window forward and
    // takes the page's directory's index.html as the contents. False when the file is missing.
    bool ShowPage(const QUrl& page);

    // The texts of the window in the user-interface language: for the viewer of the process,
    // now or when it is made.
    struct Texts {
        QString title = QStringLiteral("Brackenshade Help");
        QString contents = QStringLiteral("&Contents");
        QString back = QStringLiteral("< &Back");
        QString forward = QStringLiteral("&Forward >");
        QString inBrowser = QStringLiteral("Open in &browser");
    };
    static void SetTexts(const Texts& texts);

    QUrl CurrentPage() const;

    QTextBrowser* Browser;
    QPushButton* Button_Contents;
    QPushButton* Button_Back;
    QPushButton* Button_Forward;
    QPushButton* Button_InBrowser;

public slots:
    void Button_ContentsClick();
    void Button_InBrowserClick();

protected:
    // Escape closes the viewer, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ShowTexts(const Texts& texts);
    void StandAboveModalDialog();
    // Shrinks the window to the screen where it is larger and moves it, frame and all, wholly
    // onto it.
    void FitScreen();
    bool WhollyOnScreen() const;
    QUrl contents_;
    // Just shown: the first moves come from the window manager placing the frame.
    bool checkFrame_ = false;
    static constexpr int kFrameSettleMs = 2000;
};

} // namespace bs
