// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/Cryptdlg.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "lang/Catalogue.h"
#include "lang/GlobalTexts.h"
#include "ui/common/FormFont.h"
#include "ui/common/Gauge.h"
#include "ui/common/Image.h"
#include "ui/common/MaskedDraw.h"
#include "ui/common/Resources.h"
#include "ui/common/ScreenPlacement.h"
#include "ui/common/UiText.h"

namespace bs {
namespace {

constexpr int kRunScale = 1000; // the whole run's gauge counts thousandths

// A long name keeps its start and its end (the drive, the extension) around "…".
void ShowElided(QLabel* label, const QString& text) {
    // The text is cut in the middle to the label's current width; the tooltip carries the whole
    // text only when something was cut, and is cleared otherwise so an earlier name's tooltip does
    // not linger.
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideMiddle, label->width()));
    label->setToolTip(label->text() == text ? QString() : text);
}

} // namespace

// Under 1024 bytes the count is exact; above that it is divided by 1024 until it is under 1024 or
// TB is reached, so larger sizes stay in TB. 1,610,612,736 bytes give 1,572,864 KB, then 1536 MB,
// then 1.5 GB, shown with two decimals as "1.50 GB" since it is under 10; "12.3 MB" keeps one.
QString SizeText(std::int64_t bytes) {
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', value < 10.0 ? 2 : 1).arg(kUnits[unit]);
}

// Rounds to the nearest second, then splits: 3723.4 s becomes 3723, that is 1 hour, 2 minutes and
// 3 seconds, "1:02:03"; under an hour the minutes go unpadded, so 42 s is "0:42".
QString DurationText(double seconds) {
    const auto total = static_cast<std::int64_t>(seconds + 0.5);
    const std::int64_t hours = total / 3600, minutes = total / 60 % 60, rest = total % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QChar('0'))
            .arg(rest, 2, 10, QChar('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QChar('0'));
}

TForm_Crypting::TForm_Crypting(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TForm_Crypting"));
    setFont(FormFont());
    // The designed 350 x 103, and below the file's gauge the whole run's.
    setFixedSize(350, 141);
    setWindowTitle(QStringLiteral("Encrypting"));

    Image_HardDisk = new TImage(this);
    Image_HardDisk->setObjectName(QStringLiteral("Image_HardDisk"));
    Image_HardDisk->setGeometry(13, 5, 44, 36);

    Label_Directory = new QLabel(this);
    Label_Directory->setObjectName(QStringLiteral("Label_Directory"));
    Label_Directory->setGeometry(13, 38, 332, 13);
    // Plain text, so a file or directory name is shown as written and never taken for rich text.
    Label_Directory->setTextFormat(Qt::PlainText);

    Label_FileName = new QLabel(this);
    Label_FileName->setObjectName(QStringLiteral("Label_FileName"));
    Label_FileName->setGeometry(13, 54, 332, 13);
    Label_FileName->setTextFormat(Qt::PlainText);

    Panel_Gauge = new QFrame(this);
    Panel_Gauge->setObjectName(QStringLiteral("Panel_Gauge"));
    Panel_Gauge->setGeometry(13, 75, 235, 17);
    Panel_Gauge->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_Gauge->setLineWidth(1);

    Gauge_EncipherDecipher = new TGauge(Panel_Gauge);
    Gauge_EncipherDecipher->setObjectName(QStringLiteral("Gauge_EncipherDecipher"));
    Gauge_EncipherDecipher->setGeometry(3, 3, 229, 11);

    Button_Cancel = new QPushButton(this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    Button_Cancel->setGeometry(260, 75, 81, 22);
    Button_Cancel->setDefault(true);
    connect(Button_Cancel, &QPushButton::clicked, this, &TForm_Crypting::Button_CancelClick);

    Panel_RunGauge = new QFrame(this);
    Panel_RunGauge->setObjectName(QStringLiteral("Panel_RunGauge"));
    Panel_RunGauge->setGeometry(13, 100, 328, 17);
    Panel_RunGauge->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_RunGauge->setLineWidth(1);

    Gauge_Run = new TGauge(Panel_RunGauge);
    Gauge_Run->setObjectName(QStringLiteral("Gauge_Run"));
    Gauge_Run->setGeometry(3, 3, 322, 11);
    // The run gauge always counts from 0 to kRunScale; SetRunProgress turns bytes into
    // thousandths.
    Gauge_Run->SetMaxValue(kRunScale);

    Label_RunProgress = new QLabel(this);
    Label_RunProgress->setObjectName(QStringLiteral("Label_RunProgress"));
    Label_RunProgress->setGeometry(13, 121, 332, 13);
    Label_RunProgress->setTextFormat(Qt::PlainText);

    // The default clock reads clock_, which FormShow starts, and gives 0 until the dialog has
    // first been shown.
    RunMilliseconds = [this] { return clock_.isValid() ? clock_.elapsed() : 0; };

    Timer_DiskArrow = new QTimer(this);
    Timer_DiskArrow->setObjectName(QStringLiteral("Timer_DiskArrow"));
    Timer_DiskArrow->setInterval(100);
    connect(Timer_DiskArrow, &QTimer::timeout, this, &TForm_Crypting::Timer_DiskArrowTimer);

    SetFormCaptions(this, "TForm_Crypting", std::nullopt);
    FormCreate();
}

TForm_Crypting::~TForm_Crypting() = default;

// Loads each frame and its mask once, as HARDDISK_n and HARDDISK_n_MASK, and makes the scratch
// image each tick draws into. With frames at a pixel ratio of 2 it has 64 x 64 pixels but stays 32
// x 32 on screen; a missing first frame falls back to ratio 1.
void TForm_Crypting::FormCreate() {
    FrameIndex = 0;
    for (int n = 0; n < kFrameCount; ++n) {
        const std::string frame = "HARDDISK_" + std::to_string(n);
        Frames[n] = LoadBitmap(frame.c_str());
        Masks[n] = LoadBitmap((frame + "_MASK").c_str());
    }
    // 32 x 32 in the dialog's coordinates, with as many pixels as the frames have.
    const qreal ratio = Frames[0].isNull() ? 1.0 : Frames[0].devicePixelRatio();
    Bitmap_Frame = QImage(QSize(32, 32) * ratio, QImage::Format_RGB32);
    Bitmap_Frame.setDevicePixelRatio(ratio);
}

// Runs for each showing the program makes. A frame is drawn before the timer starts, so the drive
// is not blank for the first 100 ms; then every per-file and per-run value goes back to zero, so
// nothing of a previous run shows.
void TForm_Crypting::FormShow() {
    Timer_DiskArrowTimer();
    Timer_DiskArrow->start();
    Cancelled = false;
    Image_HardDisk->resize(LogicalSize(Bitmap_Frame));
    Gauge_EncipherDecipher->SetProgress(0);
    Gauge_EncipherDecipher->SetMaxValue(100);
    Label_FileName->clear();
    Label_Directory->clear();
    Label_FileName->setToolTip(QString());
    Label_Directory->setToolTip(QString());
    // A new run: its own clock, bytes and files.
    clock_.start();
    runDone_ = runTotal_ = 0;
    files_ = 0;
    filesTotal_ = 0;
    Gauge_Run->SetProgress(0);
    Label_RunProgress->clear();
}

void TForm_Crypting::FormClose() {
    Timer_DiskArrow->stop();
}

// The scratch image is filled with the button colour first, so what the mask leaves out shows the
// dialog's background and not the previous frame; repaint draws at once rather than waiting for
// the event loop.
void TForm_Crypting::Timer_DiskArrowTimer() {
    FrameIndex = (FrameIndex + 1) % kFrameCount;
    Bitmap_Frame.fill(palette().color(QPalette::Button));
    DrawMasked(Bitmap_Frame, QPoint(0, 0), Masks[FrameIndex], Frames[FrameIndex]);
    Image_HardDisk->SetPicture(Bitmap_Frame);
    Image_HardDisk->repaint();
}

// The dialog stays up: the animation stops and Cancelled is raised for the engine to read, and
// only Close hides the dialog.
void TForm_Crypting::Button_CancelClick() {
    Timer_DiskArrow->stop();
    Cancelled = true;
}

void TForm_Crypting::SetCaption(const std::string& caption) {
    setWindowTitle(Qs(caption));
}

void TForm_Crypting::SetFileName(const std::string& text) {
    ShowElided(Label_FileName, Qs(text));
}

void TForm_Crypting::SetDirectory(const std::string& text) {
    ShowElided(Label_Directory, Qs(text));
    // Every file the run works on gets its directory; the clean-up gets none.
    if (!text.empty()) {
        ++files_;
        ShowRunProgress();
    }
}

// A negative count is taken as 0, which ShowRunProgress treats as not known.
void TForm_Crypting::SetRunFileTotal(std::int64_t files) {
    filesTotal_ = std::max<std::int64_t>(0, files);
    ShowRunProgress();
}

// Both values are clamped at 0, and done is capped at total before scaling: 300 of 1200 gives 300
// * 1000 / 1200 = 250, a quarter of the gauge; 1500 of 1200 fills it at 1000, and a total of 0
// leaves it empty.
void TForm_Crypting::SetRunProgress(std::int64_t done, std::int64_t total) {
    runDone_ = std::max<std::int64_t>(0, done);
    runTotal_ = std::max<std::int64_t>(0, total);
    const std::int64_t part =
        runTotal_ > 0 ? std::min(runDone_, runTotal_) * kRunScale / runTotal_ : 0;
    Gauge_Run->SetProgress(static_cast<int>(part));
    ShowRunProgress();
}

// "12.3 MB of 1.50 GB · 0:42 left · Files: 37 of 120"; the time once a second has given a rate.
void TForm_Crypting::ShowRunProgress() {
    const GlobalTexts& texts = Texts();
    QStringList parts;
    if (runTotal_ > 0)
        parts << Qs(
            FillPlaceholder(FillPlaceholder(texts.Text_RunBytes.Text(), Cp(SizeText(runDone_))),
                            Cp(SizeText(runTotal_))));
    const std::int64_t elapsed = RunMilliseconds ? RunMilliseconds() : 0;
    // Time left assumes the rate so far holds: with 300 of 1200 bytes done after 10,000 ms, (1200
    // - 300) * 10000 / 300 / 1000 = 30 s, shown as "0:30". It is left out until a second has
    // passed and once everything is done.
    if (runTotal_ > 0 && runDone_ > 0 && elapsed >= 1000 && runDone_ < runTotal_) {
        const double seconds = static_cast<double>(runTotal_ - runDone_) * elapsed /
                               static_cast<double>(runDone_) / 1000.0;
        parts << Qs(FillPlaceholder(texts.Text_TimeLeft.Text(), Cp(DurationText(seconds))));
    }
    // The "of total" form appears only when a total is known and the count has not passed it;
    // otherwise the bare count shows, and nothing shows before the first file.
    if (files_ > 0 && filesTotal_ >= files_)
        parts << Qs(FillPlaceholder(FillPlaceholder(texts.Text_FileCountOfTotal.Text(),
                                                    std::to_string(files_)),
                                    std::to_string(filesTotal_)));
    else if (files_ > 0)
        parts << Qs(FillPlaceholder(texts.Text_FileCount.Text(), std::to_string(files_)));
    Label_RunProgress->setText(parts.join(QStringLiteral("  \u00B7  ")));
}

void TForm_Crypting::SetGaugeMax(int maximum) {
    Gauge_EncipherDecipher->SetMaxValue(maximum);
}

void TForm_Crypting::SetGaugePos(int position) {
    Gauge_EncipherDecipher->SetProgress(position);
}

int TForm_Crypting::GaugePos() const {
    return Gauge_EncipherDecipher->Progress();
}

void TForm_Crypting::SetCancelEnabled(bool enabled) {
    Button_Cancel->setEnabled(enabled);
}

// A second call while the dialog is visible returns at once, so a dialog already up is not moved
// back to the centre.
void TForm_Crypting::Show() {
    if (isVisible())
        return;
    CentreOnScreen(this);
    show();
}

void TForm_Crypting::Close() {
    hide();
}

bool TForm_Crypting::IsShown() const {
    return isVisible();
}

// Shows the window system reports by itself, as on restoring a minimised window, are passed over
// so they do not reset a run under way.
void TForm_Crypting::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Likewise, minimising the window does not stop the animation; only a hide the program makes does.
void TForm_Crypting::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormClose();
}

// The dialog has no close box; only the engine closes it.
void TForm_Crypting::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window up for every close request the window system sends, a
    // keyboard shortcut included; Close hides it instead.
    event->ignore();
}

// Esc presses Cancel, as the cancel button; it never closes the dialog.
void TForm_Crypting::reject() {
    // click() emits clicked, so Esc runs Button_CancelClick; while SetCancelEnabled(false) holds,
    // the disabled button ignores it.
    Button_Cancel->click();
}

} // namespace bs
