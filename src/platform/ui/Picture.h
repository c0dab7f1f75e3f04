// Pictures loaded from files, and the drawing surface handed to Paint handlers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QImage;
class QPainter;

namespace platform {

class Picture {
public:
    // A picture of the given pixel size, fully transparent.
    Picture(std::int64_t width, std::int64_t height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The picture in the file, or none when it cannot be read as a picture.
    static std::shared_ptr<Picture> Open(std::string_view nativePath);
    // The first of the named files that loads from the program's own picture
    // folder: "resources" beside the executable, else ../share/tarnex/resources
    // for an installed program. None when no file loads.
    static std::shared_ptr<Picture> _OpenFilesFromApp(const std::vector<std::string>& fileNames);
    // Where _OpenFilesFromApp looks; the first existing folder wins.
    static std::vector<std::string> AppPictureFolders();

    std::int64_t Width() const;
    std::int64_t Height() const;

    const QImage& Image() const;

private:
    Picture();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct Rect {
    std::int64_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// Valid only during the Paint event that hands it out.
class Graphics {
public:
    Graphics(QPainter& painter, std::int64_t width, std::int64_t height);

    std::int64_t Width() const { return width_; }
    std::int64_t Height() const { return height_; }

    void DrawPicture(const Picture& picture, std::int64_t x, std::int64_t y);

private:
    QPainter& painter_;
    std::int64_t width_, height_;
};

} // namespace platform
