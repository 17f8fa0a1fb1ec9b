// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/Resources.h"

#include <QGuiApplication>
#include <mutex>

// The resources are compiled into a static library: registering them here, where every
// picture is loaded, makes sure the linker keeps them.
static void RegisterProgramResources() {
    Q_INIT_RESOURCE(brackenshade);
}

namespace bs {
namespace {

void EnsureResources() {
    static std::once_flag once;
    std::call_once(once, RegisterProgramResources);
}

// The picture at the artwork scale, or at the normal size when there is no larger one.
QImage LoadScaled(const char* name, int scale) {
    EnsureResources();
    const QString path = QStringLiteral(":/") + QLatin1String(name);
    if (scale > 1) {
        QImage image(path + QStringLiteral("@%1x").arg(scale));
        if (!image.isNull()) {
            image.setDevicePixelRatio(scale);
            return image;
        }
    }
    return QImage(path);
}

} // namespace

int ArtworkScale() {
    // The highest ratio of all screens: a window may move to the finer one.
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && app->devicePixelRatio() > 1.0 ? 2 : 1;
}

QImage LoadBitmap(const char* name, int scale) {
    const QImage image = LoadScaled(name, scale);
    if (image.isNull())
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage LoadPicture(const char* name, int scale) {
    const QImage image = LoadScaled(name, scale);
    if (image.isNull())
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QSize LogicalSize(const QImage& image) {
    return image.deviceIndependentSize().toSize();
}

QIcon ProgramIcon() {
    EnsureResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
        icon.addFile(QStringLiteral(":/ICON_%1").arg(size), QSize(size, size));
    return icon;
}

} // namespace bs
