// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/HelpViewer.h"

#include <algorithm>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace bs {
namespace {

QPointer<THelpViewer> g_viewer;
THelpViewer::Texts g_texts;

constexpr QSize kDesignedSize(720, 560);

// The frame's margins around the client area: known once the window is shown; before, a
// margin as large as common title bars and borders stands in for them.
QMargins FrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    if (!window.isVisible() || frame == inner)
        return QMargins(8, 40, 8, 8);
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

// The designed size, or as much of the screen's free area as the window and its frame can
// take (a small screen, or a large scale factor).
QSize FittedSize(const QWidget& window, const QScreen& screen) {
    const QMargins margins = FrameMargins(window);
    const QSize decoration(margins.left() + margins.right(), margins.top() + margins.bottom());
    return kDesignedSize.boundedTo(screen.availableGeometry().size() - decoration);
}

} // namespace

THelpViewer::THelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("THelpViewer"));
    resize(kDesignedSize);

    Button_Contents = new QPushButton(this);
    Button_Contents->setObjectName(QStringLiteral("Button_Contents"));
    Button_Back = new QPushButton(this);
    Button_Back->setObjectName(QStringLiteral("Button_Back"));
    Button_Forward = new QPushButton(this);
    Button_Forward->setObjectName(QStringLiteral("Button_Forward"));
    Button_InBrowser = new QPushButton(this);
    Button_InBrowser->setObjectName(QStringLiteral("Button_InBrowser"));
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // Links to other sites go to the desktop's browser; links between the pages stay here.
    Browser->setOpenExternalLinks(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button_Contents);
    buttons->addWidget(Button_Back);
    buttons->addWidget(Button_Forward);
    buttons->addStretch(1);
    buttons->addWidget(Button_InBrowser);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Browser, 1);

    ShowTexts(g_texts);
    Button_Back->setEnabled(false);
    Button_Forward->setEnabled(false);
    connect(Button_Contents, &QPushButton::clicked, this, &THelpViewer::Button_ContentsClick);
    connect(Button_Back, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(Button_Forward, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    connect(Button_InBrowser, &QPushButton::clicked, this, &THelpViewer::Button_InBrowserClick);
    connect(Browser, &QTextBrowser::backwardAvailable, Button_Back, &QPushButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, Button_Forward, &QPushButton::setEnabled);
}

THelpViewer& THelpViewer::Instance() {
    if (!g_viewer)
        g_viewer = new THelpViewer();
    return *g_viewer;
}

void THelpViewer::CloseInstance() {
    if (g_viewer)
        g_viewer->close();
}

void THelpViewer::SetTexts(const Texts& texts) {
    g_texts = texts;
    if (g_viewer)
        g_viewer->ShowTexts(texts);
}

void THelpViewer::ShowTexts(const Texts& texts) {
    setWindowTitle(texts.title);
    Button_Contents->setText(texts.contents);
    Button_Back->setText(texts.back);
    Button_Forward->setText(texts.forward);
    Button_InBrowser->setText(texts.inBrowser);
}

bool THelpViewer::ShowPage(const QUrl& page) {
    const QFileInfo file(page.toLocalFile());
    if (!page.isLocalFile() || !file.isFile())
        return false;
    contents_ = QUrl::fromLocalFile(file.dir().filePath(QStringLiteral("index.html")));
    if (Browser->source() != page)
        Browser->setSource(page);
    StandAboveModalDialog();
    // Shown again, it is wholly on the screen again: a title bar out of reach is brought back.
    if (!isVisible() || !WhollyOnScreen())
        FitScreen();
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    return true;
}

// Help asked for from a modal dialog (F1, its Help button) must not be blocked by it: a window
// that stands above the modal dialog, as its transient, takes input while the dialog waits.
void THelpViewer::StandAboveModalDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this)
        return;
    winId(); // the window handle exists from here on
    QWindow* owner = nullptr;
    if (modal) {
        modal->winId();
        owner = modal->windowHandle();
    }
    if (windowHandle()->transientParent() != owner)
        windowHandle()->setTransientParent(owner);
}

void THelpViewer::FitScreen() {
    QWidget* modal = QApplication::activeModalWidget();
    const QScreen* where = modal && modal != this ? modal->screen() : screen();
    if (!where)
        return;
    // The client area is placed, not the frame: how a window manager places a frame given for
    // a window of another scale is its own affair, while the client area is where it is told,
    // and the frame (its title bar above) then falls where the margins say.
    const QMargins margins = FrameMargins(*this);
    const QSize size = FittedSize(*this, *where);
    const QRect available = where->availableGeometry();
    const QRect outer(geometry().topLeft() - QPoint(margins.left(), margins.top()),
                      size.grownBy(margins));
    const int x = std::clamp(outer.left(), available.left(),
                             std::max(available.left(), available.right() + 1 - outer.width()));
    const int y = std::clamp(outer.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - outer.height()));
    setGeometry(QRect(QPoint(x + margins.left(), y + margins.top()), size));
}

bool THelpViewer::WhollyOnScreen() const {
    const QScreen* where = screen();
    return !where || where->availableGeometry().contains(frameGeometry());
}

// The window manager's frame is known only after the window is shown: a title bar it put
// above the screen is brought back at once, while the window cannot yet have been moved by
// the user.
void THelpViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    checkFrame_ = true;
    QTimer::singleShot(kFrameSettleMs, this, [this] { checkFrame_ = false; });
}

void THelpViewer::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (checkFrame_ && !WhollyOnScreen()) {
        checkFrame_ = false;
        FitScreen();
    }
}

void THelpViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QUrl THelpViewer::CurrentPage() const {
    return Browser->source();
}

void THelpViewer::Button_ContentsClick() {
    if (contents_.isValid())
        Browser->setSource(contents_);
}

// The desktop's browser, where the desktop has one; without one the click does nothing more
// than it can.
void THelpViewer::Button_InBrowserClick() {
    QDesktopServices::openUrl(Browser->source());
}

} // namespace bs
