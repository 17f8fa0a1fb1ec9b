// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the engine needs of the user interface: the progress dialog, the replace prompt,
// message boxes and "process pending messages". The Qt dialogs, the command-line tool and the
// tests each implement it; the engine never talks to a widget. Texts are code page 1252.
#include <cstdint>
#include <string>

namespace bs {

// The progress dialog: caption, two labels, a gauge, a Cancel button and the Cancelled flag.
class ProgressDialog {
public:
    virtual ~ProgressDialog() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetFileName(const std::string& text) = 0;  // Label_FileName
    virtual void SetDirectory(const std::string& text) = 0; // Label_Directory
    virtual void SetGaugeMax(int maximum) = 0;
    virtual void SetGaugePos(int position) = 0;
    virtual int GaugePos() const = 0;
    virtual void SetCancelEnabled(bool enabled) = 0; // Button_Cancel
    virtual void Show() = 0;                         // modeless; clears Cancelled
    virtual void Close() = 0;
    virtual bool IsShown() const = 0;

    // Whole-run progress by bytes, for displays that show it beside the per-file gauge. The
    // encryption lists the folder once more to know its total, so only when asked.
    virtual bool WantsRunProgress() const { return false; }
    virtual void SetRunProgress(std::int64_t done, std::int64_t total) {
        (void)done;
        (void)total;
    }

    // The number of files the whole run works on, where it is known before the run (an
    // encryption lists them; a standard archive states its entries; a strong one does not).
    virtual void SetRunFileTotal(std::int64_t files) { (void)files; }

    // A file the decryption wrote back, with its size: what a summary counts (a file kept as
    // it was on the disk is not one).
    virtual void CountRestoredFile(std::int64_t size) { (void)size; }

    // Set by the Cancel button (and by the engine itself to stop its own loops).
    bool Cancelled = false;
};

// Answers of the replace prompt.
enum ReplaceResult : int { rrCancel = 2, rrYesToAll = 4, rrYes = 6, rrNo = 7 };

// What the replace prompt shows of the file a decryption would write over: where it is, and
// both versions of it, the one on the disk and the archived one, by size and last write. "No"
// keeps the file on the disk; the user must be able to tell which one is newer.
struct ReplaceDetails {
    std::string path;               // full path
    std::int64_t existingSize = -1; // the file on the disk; -1 when it is no plain file
    std::int32_t existingTime = 0;  // its last write, packed DOS date-time; 0 unknown
    std::int64_t archivedSize = 0;  // the archived file
    std::int32_t archivedTime = 0;  // packed DOS date-time
};

class ReplacePrompt {
public:
    virtual ~ReplacePrompt() = default;
    virtual void SetFileName(const std::string& name) = 0; // Label_FileName: the file's name
    virtual void SetFiles(const ReplaceDetails& details) = 0;
    virtual int ShowModal() = 0; // one of ReplaceResult
};

enum class MessageIcon { Error, Warning, Question, Information };

// The questions the engine asks; each is answered Yes or No.
enum class Question {
    DecryptOlderArchive, // decrypt archives older than the folder's last encryption known here
    // decrypt archives written without the folder's writer key (unsigned), which cannot be
    // told from archives someone else made
    DecryptUnsignedArchive,
};
enum class MessageOwner { MainWindow, Application };

class EngineUi {
public:
    virtual ~EngineUi() = default;
    virtual ProgressDialog& Progress() = 0;
    virtual ReplacePrompt& Replace() = 0;
    // A modal message box with an OK button; returns when the user has read it.
    virtual void Message(const std::string& text, const std::string& caption, MessageIcon icon,
                         MessageOwner owner) = 0;
    // Lets the user interface repaint and react (Cancel); costs nothing when nothing waits.
    virtual void ProcessMessages() = 0;
    // A modal Yes/No question whose default is No; true only when the user chose Yes.
    virtual bool Ask(Question question, const std::string& text, const std::string& caption) {
        (void)question;
        (void)text;
        (void)caption;
        return false;
    }
};

} // namespace bs
