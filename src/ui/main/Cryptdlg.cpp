#include "ui/main/Cryptdlg.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "ui/common/FormFont.h"
#include "ui/common/Gauge.h"
#include "ui/common/Image.h"
#include "ui/common/MaskedDraw.h"
#include "ui/common/Resources.h"
#include "ui/common/ScreenPlacement.h"
#include "ui/common/UiText.h"

namespace bs {

TForm_Crypting::TForm_Crypting(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TForm_Crypting"));
    setFont(FormFont());
    setFixedSize(350, 103);
    setWindowTitle(QStringLiteral("Encrypting"));

    Image_HardDisk = new TImage(this);
    Image_HardDisk->setObjectName(QStringLiteral("Image_HardDisk"));
    Image_HardDisk->setGeometry(13, 5, 44, 36);

    Label_Directory = new QLabel(this);
    Label_Directory->setObjectName(QStringLiteral("Label_Directory"));
    Label_Directory->setGeometry(13, 38, 332, 13);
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

    Timer_DiskArrow = new QTimer(this);
    Timer_DiskArrow->setObjectName(QStringLiteral("Timer_DiskArrow"));
    Timer_DiskArrow->setInterval(100);
    connect(Timer_DiskArrow, &QTimer::timeout, this, &TForm_Crypting::Timer_DiskArrowTimer);

    SetFormCaptions(this, "TForm_Crypting", std::nullopt);
    FormCreate();
}

TForm_Crypting::~TForm_Crypting() = default;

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

void TForm_Crypting::FormShow() {
    Timer_DiskArrowTimer();
    Timer_DiskArrow->start();
    Cancelled = false;
    Image_HardDisk->resize(LogicalSize(Bitmap_Frame));
    Gauge_EncipherDecipher->SetProgress(0);
    Gauge_EncipherDecipher->SetMaxValue(100);
    Label_FileName->clear();
    Label_Directory->clear();
}

void TForm_Crypting::FormClose() {
    Timer_DiskArrow->stop();
}

void TForm_Crypting::Timer_DiskArrowTimer() {
    FrameIndex = (FrameIndex + 1) % kFrameCount;
    Bitmap_Frame.fill(palette().color(QPalette::Button));
    DrawMasked(Bitmap_Frame, QPoint(0, 0), Masks[FrameIndex], Frames[FrameIndex]);
    Image_HardDisk->SetPicture(Bitmap_Frame);
    Image_HardDisk->repaint();
}

void TForm_Crypting::Button_CancelClick() {
    Timer_DiskArrow->stop();
    Cancelled = true;
}

void TForm_Crypting::SetCaption(const std::string& caption) {
    setWindowTitle(Qs(caption));
}

void TForm_Crypting::SetFileName(const std::string& text) {
    Label_FileName->setText(Qs(text));
}

void TForm_Crypting::SetDirectory(const std::string& text) {
    Label_Directory->setText(Qs(text));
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

void TForm_Crypting::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm_Crypting::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormClose();
}

// The dialog has no close box; only the engine closes it.
void TForm_Crypting::closeEvent(QCloseEvent* event) {
    event->ignore();
}

// Esc presses Cancel, as the cancel button; it never closes the dialog.
void TForm_Crypting::reject() {
    Button_Cancel->click();
}

} // namespace bs
