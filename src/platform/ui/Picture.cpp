/*
 * Holds a picture as a Qt image and draws it on a paint surface. A picture comes from a file, from
 * the program's resource folders, or blank at a given size. Sizes and drawing use
 * device-independent pixels.
 */
#include "platform/ui/Picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "platform/ui/Internal.h"

namespace platform {

struct Picture::Impl {
    QImage image;
};

Picture::Picture() : impl_(std::make_unique<Impl>()) {}

// Premultiplied ARGB, filled transparent so pixels never drawn show what lies beneath.
Picture::Picture(std::int64_t width, std::int64_t height) : impl_(std::make_unique<Impl>()) {
    impl_->image = QImage(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    impl_->image.fill(Qt::transparent);
}

Picture::~Picture() = default;

std::shared_ptr<Picture> Picture::Open(std::string_view nativePath) {
    QImage image;
    if (!image.load(QStringFromUtf8(nativePath)) || image.isNull())
        return nullptr;
    // Built with new because std::make_shared cannot reach the private default constructor.
    std::shared_ptr<Picture> picture(new Picture);
    picture->impl_->image = std::move(image);
    return picture;
}

std::vector<std::string> Picture::AppPictureFolders() {
    const QString base = QCoreApplication::applicationDirPath();
    std::vector<std::string> folders;
    // Each candidate that exists is kept, in this order, with '..' resolved by cleanPath.
    for (const QString& candidate : {base + QStringLiteral("/resources"),
                                     base + QStringLiteral("/../share/tarnex/resources")})
        if (QFileInfo(candidate).isDir())
            folders.push_back(Utf8(QDir::cleanPath(candidate)));
    return folders;
}

std::shared_ptr<Picture> Picture::_OpenFilesFromApp(const std::vector<std::string>& fileNames) {
    const auto folders = AppPictureFolders();
    // Names form the outer loop: with names a and b and both folders present, a is tried in each
    // folder before b is tried anywhere.
    for (const std::string& name : fileNames)
        for (const std::string& folder : folders)
            if (auto picture = Open(folder + "/" + name))
                return picture;
    return nullptr;
}

// The pixel size divided by the image's device pixel ratio: 200×100 pixels at ratio 2 gives
// 100×50.
std::int64_t Picture::Width() const { return impl_->image.deviceIndependentSize().toSize().width(); }
std::int64_t Picture::Height() const { return impl_->image.deviceIndependentSize().toSize().height(); }
const QImage& Picture::Image() const { return impl_->image; }

Graphics::Graphics(QPainter& painter, std::int64_t width, std::int64_t height)
    : painter_(painter), width_(width), height_(height) {}

void Graphics::DrawPicture(const Picture& picture, std::int64_t x, std::int64_t y) {
    const QImage& image = picture.Image();
    painter_.drawImage(QRect(QPoint(int(x), int(y)), image.deviceIndependentSize().toSize()), image);
}

} // namespace platform
