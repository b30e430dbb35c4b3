#pragma once

class QImage;

// Blurs a premultiplied ARGB image in place with a Gaussian of standard deviation `sigma` pixels (three box passes
// each way, which is within a few percent of the true curve). Outside the image counts as transparent, so callers
// leave a margin of about three sigma around what they draw.
void gaussianBlur(QImage &image, double sigma);
