// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm_Crypting: the progress dialog the folder engine drives while it encrypts or decrypts.
// It shows the operation, the directory and the file, a gauge for the current file, a gauge
// for the whole run with its bytes, time left and file count, and an animated drive; its
// Cancel button only raises the Cancelled flag that the engine reads.
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "engine/EngineUi.h"

class QLabel;
class QFrame;
class QPushButton;
class QTimer;

namespace bs {

class TGauge;
class TImage;

// "812 B", "4.00 KB", "12.3 MB", "1.50 GB" (powers of 1024).
QString SizeText(std::int64_t bytes);
// "0:07", "12:34", "1:02:03".
QString DurationText(double seconds);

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
    // The whole run, by bytes: the engine gives the total and what is done.
    bool WantsRunProgress() const override { return true; }
    void SetRunProgress(std::int64_t done, std::int64_t total) override;
    void SetRunFileTotal(std::int64_t files) override;

    // Esc presses Cancel; the dialog never closes itself.
    void reject() override;

    TImage* Image_HardDisk;
    QLabel* Label_Directory;
    QLabel* Label_FileName;
    QFrame* Panel_Gauge;
    TGauge* Gauge_EncipherDecipher;
    QPushButton* Button_Cancel;
    QFrame* Panel_RunGauge;
    TGauge* Gauge_Run; // the whole run, in thousandths
    QLabel* Label_RunProgress;

    // Milliseconds since the run began; the tests set their own clock.
    std::function<std::int64_t()> RunMilliseconds;
    int FilesWorkedOn() const { return files_; }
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
    void ShowRunProgress();
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString directory_; // the texts as the engine gave them: the labels show them elided
    QString fileName_;
    QElapsedTimer clock_;
    std::int64_t runDone_ = 0;
    std::int64_t runTotal_ = 0;
    int files_ = 0;
    std::int64_t filesTotal_ = 0; // 0: not known
};

} // namespace bs
