/*
 * Draws one output line of an axis-aligned rectangle grown by the line width on each side, scaling
 * alpha by how much of a pixel is covered. rectangleVertex pairs two vertices and passes ordered
 * edges to drawRectangle, which deals in turn with boxes one column or one row wide, widths below
 * a pixel and single dots; later cases rely on the earlier ones having returned. Rows above and
 * below the inner box go to drawCornerRow, while rows beside it are finished in place. Corner
 * coverage comes from PointPrimitive, drawn as discs or mixed into an end column.
 */
#include "graphics/RectanglePrimitive.h"

#include "graphics/FragmentPipeline.h"
#include "graphics/PointPrimitive.h"
#include "graphics/Subpixel.h"

#include <algorithm>

namespace qb2xxemu {

namespace {

uint32_t withAlpha(uint32_t rgb, int64_t alpha)
{
    return rgb | (uint32_t(std::clamp<int64_t>(alpha, 0, 255)) << 24);
}

} // namespace

template <bool Trace>
void RectanglePrimitive::rectangleVertex(
    const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y)
{
    if (!pending.valid) {
        pending.set(x, y);
        return;
    }
    // Clearing only drops the valid flag, so x and y can still be read below, and the next vertex
    // starts a new pair.
    pending.clear();
    // Vertices sit at pixel centres; the rectangle is drawn between edges.
    const int64_t x0 = pending.x, y0 = pending.y;
    drawRectangle<Trace>(state, line, std::min<int64_t>(x0, x) + Subpixel::Half,
        std::min<int64_t>(y0, y) + Subpixel::Half, std::max<int64_t>(x0, x) + Subpixel::Half,
        std::max<int64_t>(y0, y) + Subpixel::Half);
}

// One row that lies wholly above (or below) the inner box: the two corner
// discs beside it and the straight part between them. On the outermost row
// of the box (edgeRow) the straight part is covered by edgeCover/256 and
// the columns holding left and right mix corner and edge coverage. All
// positions are in subpixels.
template <bool Trace>
void RectanglePrimitive::drawCornerRow(const GraphicsState& state, const LineTarget& line, int64_t left, int64_t right,
    int64_t cornerY, bool edgeRow, int64_t edgeCover)
{
    const int64_t width = state.lineWidth;
    const int64_t clipLeft = state.scissorX, clipTop = state.scissorY;
    const int64_t clipRight = state.scissorRight, clipBottom = state.scissorBottom;
    const int64_t row = line.y;
    const uint32_t alpha = state.color >> 24;
    const uint32_t rgb = state.color & 0x00FFFFFF;
    const int64_t cornerCentreY = cornerY - Subpixel::Half;

    // Without a straight part the two corner discs coincide, so one disc is drawn instead of
    // sending the same pixels through the pipeline twice.
    if (left == right) {
        PointPrimitive::drawPoint<Trace>(state, uint32_t(width), clipLeft, clipTop, clipRight, clipBottom, line,
            left - Subpixel::Half, cornerCentreY);
        return;
    }
    const int64_t leftPixel = Subpixel::pixelOf(left);
    const int64_t rightEnd = Subpixel::pixelEndOf(right);
    // The left disc stops before leftPixel and the right one starts at rightEnd, which leaves the
    // columns between to the straight part and draws none of them twice.
    PointPrimitive::drawPoint<Trace>(state, uint32_t(width), clipLeft, clipTop, std::min(clipRight, leftPixel),
        clipBottom, line, left - Subpixel::Half, cornerCentreY);
    PointPrimitive::drawPoint<Trace>(state, uint32_t(width), std::max(clipLeft, rightEnd), clipTop, clipRight,
        clipBottom, line, right - Subpixel::Half, cornerCentreY);

    FragmentPipeline pipeline(state, line);
    // Other corner rows are covered in full height, so the straight part takes the unscaled
    // colour. Both bounds are held within the scissor, and a part wholly outside it becomes an
    // empty run.
    if (!edgeRow) {
        const int64_t end = std::min(clipRight, std::max(clipLeft, rightEnd));
        pipeline.applyRun<Trace>(std::max(clipLeft, std::min(clipRight, leftPixel)), end, state.color);
        return;
    }

    // The subpixels of the end columns that belong to the corners: left of
    // `left` (a whole pixel when it starts one) and right of `right`.
    const int64_t leftCornerShare = left - Subpixel::startOf(Subpixel::pixelEndOf(left)) + Subpixel::PerPixel;
    const int64_t rightCornerShare = Subpixel::startOf(rightEnd) - right;
    // Coverage in 1/256 of a corner disc at one column of this row. Taking half a pixel off the
    // corner turns an edge position back into a vertex position, which is what discs are centred
    // on.
    auto corner = [&](int64_t column, int64_t cornerX) {
        return int64_t(PointPrimitive::profile(Subpixel::startOf(column) - (cornerX - Subpixel::Half),
            Subpixel::startOf(row) - cornerCentreY, uint32_t(width)));
    };
    int64_t first = std::max(clipLeft, leftPixel);
    int64_t end = std::min(clipRight, rightEnd);
    if (Subpixel::pixelEndOf(left) - 1 == Subpixel::pixelOf(right)) {
        // Both ends in one column.
        const int64_t column = Subpixel::pixelOf(right);
        if (column >= first && column < end) {
            // With sixteen subpixels to a pixel, left = 36 and right = 42 share column 2: the left
            // corner owns 4 subpixels, the right corner 48 - 42 = 6, and the straight part the
            // other 6. The weights add up to 16, so full coverage is 16 * 256.
            const int64_t coverage = corner(column, right) * rightCornerShare
                + (Subpixel::PerPixel - rightCornerShare - leftCornerShare) * edgeCover
                + corner(column, left) * leftCornerShare;
            pipeline.apply<Trace>(int32_t(column), withAlpha(rgb, (alpha * coverage) >> Subpixel::WeightedAreaShift));
        }
        return;
    }
    // A left edge that starts a pixel has no corner subpixels in this column, which then stays in
    // the run. The mix is also skipped when the scissor has cut the column off.
    if (first == leftPixel && Subpixel::within(left) != 0 && first < end) {
        const int64_t coverage
            = corner(first, left) * leftCornerShare + (Subpixel::PerPixel - leftCornerShare) * edgeCover;
        pipeline.apply<Trace>(int32_t(first), withAlpha(rgb, (alpha * coverage) >> Subpixel::WeightedAreaShift));
        ++first;
    }
    if (end == rightEnd && Subpixel::within(right) != 0 && first < end) {
        --end;
        const int64_t coverage
            = corner(end, right) * rightCornerShare + (Subpixel::PerPixel - rightCornerShare) * edgeCover;
        pipeline.apply<Trace>(int32_t(end), withAlpha(rgb, (alpha * coverage) >> Subpixel::WeightedAreaShift));
    }
    pipeline.applyRun<Trace>(first, end, withAlpha(rgb, (alpha * edgeCover) >> Subpixel::AreaShift));
}

template <bool Trace>
void RectanglePrimitive::drawRectangle(
    const GraphicsState& state, const LineTarget& line, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    const int64_t width = state.lineWidth;
    const int64_t clipLeft = state.scissorX, clipTop = state.scissorY;
    const int64_t clipRight = state.scissorRight, clipBottom = state.scissorBottom;
    const int64_t row = line.y;
    // The box widened by the line width, and the pixels it reaches.
    const int64_t outerLeft = left - width, outerTop = top - width;
    const int64_t outerRight = right + width, outerBottom = bottom + width;
    const int64_t firstColumn = Subpixel::pixelOf(outerLeft), endColumn = Subpixel::pixelEndOf(outerRight);
    const int64_t firstRow = Subpixel::pixelOf(outerTop), endRow = Subpixel::pixelEndOf(outerBottom);
    if (row < std::max(clipTop, firstRow) || row >= std::min(clipBottom, endRow))
        return;
    // A box without area covers nothing; that takes a line width of zero and two vertices that
    // share a coordinate.
    if (outerRight == outerLeft || outerBottom == outerTop)
        return;

    const int64_t alpha = state.color >> 24;
    const uint32_t rgb = state.color & 0x00FFFFFF;
    // Subpixels of the first and last column and row that the box covers.
    const int64_t lastColumnCover = outerRight - Subpixel::startOf(endColumn) + Subpixel::PerPixel;
    const int64_t lastRowCover = outerBottom - Subpixel::startOf(endRow) + Subpixel::PerPixel;
    const int64_t firstRowCover = Subpixel::PerPixel - Subpixel::within(outerTop);
    const int64_t firstColumnCover = Subpixel::PerPixel - Subpixel::within(outerLeft);
    FragmentPipeline pipeline(state, line);

    // The box lies in a single pixel column, so alpha follows from plain area: a box 6 wide and 4
    // high inside one pixel covers 24 of 256 parts, and alpha 255 becomes 6120 >> 8 = 23.
    if (endColumn - firstColumn == 1) {
        if (firstColumn < clipLeft || endColumn > clipRight)
            return;
        const int64_t outerWidth = outerRight - outerLeft;
        int64_t fragmentAlpha;
        if (endRow - firstRow == 1)
            fragmentAlpha = (alpha * (outerBottom - outerTop) * outerWidth) >> Subpixel::AreaShift;
        else if (row == firstRow && Subpixel::within(outerTop) != 0)
            fragmentAlpha = (firstRowCover * alpha * outerWidth) >> Subpixel::AreaShift;
        else if (row == endRow - 1 && lastRowCover < Subpixel::PerPixel)
            fragmentAlpha = (alpha * lastRowCover * outerWidth) >> Subpixel::AreaShift;
        else
            fragmentAlpha = (alpha * outerWidth) >> Subpixel::Shift;
        pipeline.apply<Trace>(int32_t(firstColumn), withAlpha(rgb, fragmentAlpha));
        return;
    }

    // The columns of the outer box inside the scissor: the first and last
    // column with their own alphas when they are not clipped and are
    // marked, then the columns between with `inner`.
    auto span = [&](bool firstSpecial, int64_t firstAlpha, bool lastSpecial, int64_t lastAlpha, uint32_t inner) {
        int64_t first = std::max(firstColumn, clipLeft);
        int64_t end = std::min(endColumn, clipRight);
        // When the scissor cuts the box, first is no longer the box's own first column, so the
        // partial alpha isn't put on a column further in.
        if (first == firstColumn && firstSpecial && first < end) {
            pipeline.apply<Trace>(int32_t(first), withAlpha(rgb, firstAlpha));
            ++first;
        }
        if (end == endColumn && lastSpecial && first < end) {
            --end;
            pipeline.apply<Trace>(int32_t(end), withAlpha(rgb, lastAlpha));
        }
        pipeline.applyRun<Trace>(first, end, inner);
    };

    const bool leftPartial = Subpixel::within(outerLeft) != 0;
    const bool rightPartial = lastColumnCover < Subpixel::PerPixel;
    if (endRow - firstRow == 1) {
        const int64_t outerHeight = outerBottom - outerTop;
        span(leftPartial, (alpha * firstColumnCover * outerHeight) >> Subpixel::AreaShift, rightPartial,
            (alpha * lastColumnCover * outerHeight) >> Subpixel::AreaShift,
            withAlpha(rgb, (alpha * outerHeight) >> Subpixel::Shift));
        return;
    }

    if (width < Subpixel::PerPixel) {
        // Narrower than a pixel: no corners to round.
        int64_t rowCover = Subpixel::PerPixel;
        if (row == firstRow && Subpixel::within(outerTop) != 0)
            rowCover = firstRowCover;
        else if (row == endRow - 1 && lastRowCover < Subpixel::PerPixel)
            rowCover = lastRowCover;
        // Alpha is scaled by width / 16 as well as by the row's cover: width 8 with alpha 255
        // gives 127 on a full row, and 255 * 8 * 8 >> 8 = 63 on a row covered by half.
        const int64_t inner = rowCover == Subpixel::PerPixel ? (alpha * width) >> Subpixel::Shift
                                                             : (alpha * rowCover * width) >> Subpixel::AreaShift;
        span(leftPartial, (alpha * firstColumnCover * rowCover * width) >> Subpixel::WeightedAreaShift, rightPartial,
            (alpha * rowCover * lastColumnCover * width) >> Subpixel::WeightedAreaShift, withAlpha(rgb, inner));
        return;
    }

    if (left == right && top == bottom) {
        PointPrimitive::drawPoint<Trace>(state, uint32_t(width), clipLeft, clipTop, clipRight, clipBottom, line,
            left - Subpixel::Half, top - Subpixel::Half);
        return;
    }
    // From here on the width is at least one pixel, so the first and last rows of the outer box
    // lie clear of the inner box and take one of these two branches. Only those rows can be partly
    // covered in height; the code after the branches can count on whole rows.
    if (row < Subpixel::pixelOf(top)) {
        drawCornerRow<Trace>(state, line, left, right, top, row == firstRow, firstRowCover * Subpixel::PerPixel);
        return;
    }
    if (row >= Subpixel::pixelEndOf(bottom)) {
        drawCornerRow<Trace>(state, line, left, right, bottom, row == endRow - 1, lastRowCover * Subpixel::PerPixel);
        return;
    }

    // A row beside the inner box: its end columns mix the straight edge
    // with the corner discs in the subpixel rows above top and below bottom.
    const int64_t topCornerRows
        = (row == Subpixel::pixelOf(top) && Subpixel::within(top) != 0) ? Subpixel::within(top) : 0;
    const int64_t bottomCornerRows = (row == Subpixel::pixelOf(bottom) && Subpixel::within(bottom) != 0)
        ? Subpixel::PerPixel - Subpixel::within(bottom)
        : 0;
    // With top = 36 and bottom = 42 in one row, 4 subpixel rows belong to the top corners, 6 to
    // the bottom corners and 6 to the straight edge. When top equals bottom the straight share is
    // 0 and the discs alone decide.
    const int64_t straightRows = Subpixel::PerPixel - topCornerRows - bottomCornerRows;
    auto corner = [&](int64_t column, int64_t cornerX, int64_t cornerY) {
        return int64_t(PointPrimitive::profile(Subpixel::startOf(column) - (cornerX - Subpixel::Half),
            Subpixel::startOf(row) - (cornerY - Subpixel::Half), uint32_t(width)));
    };
    // Full coverage is 16 * 16 * 16 = 4096 for the straight edge and 256 * 16 = 4096 for a corner,
    // so the parts can be summed and shifted once. A column covered by half on a row without
    // corners gives 8 * 16 * 16 = 2048, half the alpha.
    int64_t leftCoverage = firstColumnCover * straightRows * Subpixel::PerPixel;
    if (topCornerRows)
        leftCoverage += corner(firstColumn, left, top) * topCornerRows;
    if (bottomCornerRows)
        leftCoverage += corner(firstColumn, left, bottom) * bottomCornerRows;
    int64_t rightCoverage = lastColumnCover * straightRows * Subpixel::PerPixel;
    if (topCornerRows)
        rightCoverage += corner(endColumn - 1, right, top) * topCornerRows;
    if (bottomCornerRows)
        rightCoverage += corner(endColumn - 1, right, bottom) * bottomCornerRows;
    // Both end columns are marked even when the box fills them, because a corner can still lower
    // their coverage. The columns between take the plain colour, as the row is covered in full
    // height.
    span(true, (alpha * leftCoverage) >> Subpixel::WeightedAreaShift, true,
        (alpha * rightCoverage) >> Subpixel::WeightedAreaShift, state.color);
}

template void RectanglePrimitive::rectangleVertex<false>(
    const GraphicsState&, const LineTarget&, PendingVertex&, int32_t, int32_t);
template void RectanglePrimitive::rectangleVertex<true>(
    const GraphicsState&, const LineTarget&, PendingVertex&, int32_t, int32_t);
template void RectanglePrimitive::drawRectangle<false>(
    const GraphicsState&, const LineTarget&, int64_t, int64_t, int64_t, int64_t);
template void RectanglePrimitive::drawRectangle<true>(
    const GraphicsState&, const LineTarget&, int64_t, int64_t, int64_t, int64_t);

} // namespace qb2xxemu
