// Pages at a chosen resolution and pixel probes for drawing tests.
#pragma once

#include "DeviceContext.h"

#include <QImage>

#include <cstdint>
#include <utility>
#include <vector>

inline QImage PageAt(int dpi, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    const int dpm = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    return image;
}

inline QRgb RgbOf(std::uint32_t c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

inline bool Ink(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixel(x, y) != qRgb(255, 255, 255);
}

// Runs of ink and of paper along a row from x0 to x1 (exclusive): pairs of
// (inked, length).
inline std::vector<std::pair<bool, int>> RowRuns(const QImage& image, int y, int x0, int x1)
{
    std::vector<std::pair<bool, int>> runs;
    for (int x = x0; x < x1; ++x) {
        const bool ink = Ink(image, x, y);
        if (runs.empty() || runs.back().first != ink)
            runs.push_back({ink, 0});
        ++runs.back().second;
    }
    return runs;
}

// The inked rows of a column from y0 to y1 (exclusive).
inline std::vector<int> InkedRows(const QImage& image, int x, int y0, int y1)
{
    std::vector<int> rows;
    for (int y = y0; y < y1; ++y)
        if (Ink(image, x, y))
            rows.push_back(y);
    return rows;
}

inline int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}
