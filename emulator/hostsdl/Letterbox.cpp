#include "hostsdl/Letterbox.h"

namespace qb2xxemu {

Letterbox Letterbox::fit(int clientWidth, int clientHeight, float aspect)
{
    Letterbox box;
    box.width = static_cast<int>(clientHeight * aspect);
    box.height = clientHeight;
    if (clientWidth < box.width) {
        box.width = clientWidth;
        box.height = static_cast<int>(clientWidth / aspect);
    }
    box.x0 = (clientWidth - box.width) / 2;
    box.y0 = (clientHeight - box.height) / 2;
    return box;
}

bool Letterbox::toPicture(int clientX, int clientY, int pictureWidth, int pictureHeight, int& x, int& y) const
{
    // Points left of or above the picture are outside, though the truncating
    // division would round the first bar pixel onto column or row 0.
    if (width <= 0 || height <= 0 || clientX < x0 || clientY < y0)
        return false;
    x = static_cast<int>(static_cast<long long>(clientX - x0) * pictureWidth / width);
    y = static_cast<int>(static_cast<long long>(clientY - y0) * pictureHeight / height);
    return x >= 0 && x < pictureWidth && y >= 0 && y < pictureHeight;
}

} // namespace qb2xxemu
