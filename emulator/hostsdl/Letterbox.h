#pragma once

namespace qb2xxemu {

// Where a picture of a given aspect sits in a client area: as large as fits,
// centred, with grey bars on the two free sides.
struct Letterbox
{
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;

    static Letterbox fit(int clientWidth, int clientHeight, float aspect);

    // A client point in picture pixels of a picture of pictureWidth ×
    // pictureHeight (integer arithmetic, truncating); false when the point
    // lies outside the picture.
    bool toPicture(int clientX, int clientY, int pictureWidth, int pictureHeight, int& x, int& y) const;
};

} // namespace qb2xxemu
