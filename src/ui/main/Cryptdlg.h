#pragma once
// TForm_Crypting: the progress dialog the folder engine drives while it encrypts or decrypts.
// It shows the operation, the directory and the file, a gauge for the current file and an
// animated drive; its Cancel button only raises the Cancelled flag that the engine reads.
#include <QDialog>
#include <QImage>
#include <array>

#include "engine/EngineUi.h"

class QLabel;
class QFrame;
class QPushButton;
class QTimer;

namespace bs {

class TGauge;
class TImage;

class TForm_Crypting : public QDialog, public ProgressDialog {
    Q_OBJECT
public:
    explicit TForm_Crypting(QWidget* parent = nullptr);
    ~TForm_Crypting() override;

    // The engine's side.
    void SetCaption(const std::string& caption) override;
    void SetFileName(const std::string& text) override;
    void SetDirectory(const std::string& text) override;
    void SetGaugeMax(int maximum) override;
    void SetGaugePos(int position) override;
    int GaugePos() const override;
    void SetCancelEnabled(bool enabled) override;
    void Show() override;
    void Close() override;
    bool IsShown() const override;

    // Esc presses Cancel; the dialog never closes itself.
    void reject() override;

    TImage* Image_HardDisk;
    QLabel* Label_Directory;
    QLabel* Label_FileName;
    QFrame* Panel_Gauge;
    TGauge* Gauge_EncipherDecipher;
    QPushButton* Button_Cancel;
    QTimer* Timer_DiskArrow;

    static constexpr int kFrameCount = 9;
    QImage Bitmap_Frame;
    std::array<QImage, kFrameCount> Frames;
    std::array<QImage, kFrameCount> Masks;
    int FrameIndex = 0;

public slots:
    void FormCreate();
    void FormShow();
    void FormClose();
    void Timer_DiskArrowTimer();
    void Button_CancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace bs
