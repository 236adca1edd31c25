// The picture behind a WeChat payment's qrcode_url. The real code comes from
// the provider; the stand-in draws a QR-like pattern (finder squares, timing
// lines and modules derived from the payment code) so that the payment
// dialog has an image of the right kind to show. The page draws its own,
// scannable code from pay_url whenever it can.
#pragma once

#include <string>
#include <string_view>

namespace lumora::shop {

// An SVG document, the same for the same code.
std::string payment_qr_svg(std::string_view code);

}  // namespace lumora::shop
