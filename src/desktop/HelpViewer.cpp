#include "desktop/HelpViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace bs {
namespace {

QPointer<THelpViewer> g_viewer;
THelpViewer::Texts g_texts;

} // namespace

THelpViewer::THelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("THelpViewer"));
    resize(720, 560);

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
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    return true;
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
