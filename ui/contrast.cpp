/*
 * Measures how strongly two colours contrast and shifts a colour's lightness until the contrast is
 * enough. Each colour is first reduced to one number, its relative luminance, by a table lookup
 * for each channel and a weighted sum. ContrastRatio compares two such numbers, and IsDark holds
 * one against a fixed threshold. LightenedFrom and DarkenedFrom search by trial: they round the
 * candidate to 8 bits a channel, measure it with ContrastRatio and move one step if it falls
 * short. The only shared data is a constant table, so the functions keep no state between calls
 * and need no order.
 */
#include "ui/contrast.h"

#include <algorithm>
#include <array>

namespace {

// The linear light of each 8-bit channel value v, c <= 0.04045 ? c / 12.92 :
// ((c + 0.055) / 1.055)^2.4 for c = v / 255 as QColor gives it, to the last bit. A table, as libm's
// pow would be the one reason for the kernel to page libm in at start-up.
// clang-format off
constexpr std::array<double, 256> LinearLight = {
    0x0p+0, 0x1.3e4568b7e04c1p-12, 0x1.3e4568b7e04c1p-11, 0x1.dd681bd6c9501p-11,
    0x1.3e4568b7e04c1p-10, 0x1.8dd6c24754ce1p-10, 0x1.dd681bd6c9501p-10, 0x1.167cbab31ee9p-9,
    0x1.3e4568b7e04c1p-9, 0x1.660e157f9a8d1p-9, 0x1.8dd6c24754ce1p-9, 0x1.b6a31c220e993p-9,
    0x1.e1e31e1fc44aep-9, 0x1.07c38c3d27112p-8, 0x1.1fcc2c1e96d9bp-8, 0x1.390ffb11a2ddap-8,
    0x1.53936e76a38efp-8, 0x1.6f5adf5bc2474p-8, 0x1.8c6a959f4e34dp-8, 0x1.aac6c28ae7f19p-8,
    0x1.ca738379f7f66p-8, 0x1.eb74e2ced10bcp-8, 0x1.06e76c6a9e82p-7, 0x1.18c2a64a2c907p-7,
    0x1.2b4e0a48b502p-7, 0x1.3e8b7bc28d57cp-7, 0x1.527cd68236c43p-7, 0x1.6723ef0f3ff81p-7,
    0x1.7c8292f810124p-7, 0x1.929a89170c4b3p-7, 0x1.a96d91d37d932p-7, 0x1.c0fd675e909f9p-7,
    0x1.d94bc0ff709bfp-7, 0x1.f25a4716b30bp-7, 0x1.061552bcd1c54p-6, 0x1.135f3fcfbeff7p-6,
    0x1.210bb9e4fc22bp-6, 0x1.2f1b8d9843aa5p-6, 0x1.3d8f8514b3eb3p-6, 0x1.4c6868284934dp-6,
    0x1.5ba6fc5660171p-6, 0x1.6b4c04e9508b8p-6, 0x1.7b58430331554p-6, 0x1.8bcc75add1a22p-6,
    0x1.9ca959e9f5d3dp-6, 0x1.adefaabde3505p-6, 0x1.bfa021434643bp-6, 0x1.d1bb74b47b6a2p-6,
    0x1.e4425a7947324p-6, 0x1.f735863302d1dp-6, 0x1.054ad4e423a54p-5, 0x1.0f31bab80ee0bp-5,
    0x1.194fcbde5e03ap-5, 0x1.23a55ed2e9dc2p-5, 0x1.2e32c9493cee8p-5, 0x1.38f86031564e2p-5,
    0x1.43f677bc3e115p-5, 0x1.4f2d63606dca1p-5, 0x1.5a9d75de0f44cp-5, 0x1.6647014313a57p-5,
    0x1.722a56ef24e0bp-5, 0x1.7e47c7977366fp-5, 0x1.8a9fa34a61bd1p-5, 0x1.973239730fa6fp-5,
    0x1.a3ffdc145b284p-5, 0x1.b108d2fcad04dp-5, 0x1.be4d6eea4908fp-5, 0x1.cbcdfcdc5e5d8p-5,
    0x1.d98ac93edd2a6p-5, 0x1.e7841fed5c4abp-5, 0x1.f5ba4c35e7911p-5, 0x1.0216cc6ddbd1dp-4,
    0x1.096f280cea313p-4, 0x1.10e65dd2d15f5p-4, 0x1.187c9258af70dp-4, 0x1.2031e9f741b8bp-4,
    0x1.280688c80f5b1p-4, 0x1.2ffa92a68b2fbp-4, 0x1.380e2b312d4cbp-4, 0x1.404175ca848b4p-4,
    0x1.4894959a40597p-4, 0x1.5107ad8e33248p-4, 0x1.599ae05b4da1ep-4, 0x1.624e507e933e3p-4,
    0x1.6b22203e07f43p-4, 0x1.741671a997c67p-4, 0x1.7d2b669bf81c3p-4, 0x1.866120bb8336ap-4,
    0x1.8fb7c17b0df6ep-4, 0x1.992f6a1ab8264p-4, 0x1.a2c83ba8b774ep-4, 0x1.ac8257021d5c7p-4,
    0x1.b65ddcd39812cp-4, 0x1.c05aed9a2ebadp-4, 0x1.ca79a9a3f8fb3p-4, 0x1.d4ba3110d2205p-4,
    0x1.df1ca3d307f3ep-4, 0x1.e9a121b0056b1p-4, 0x1.f447ca40f94dfp-4, 0x1.ff10bcf378fbbp-4,
    0x1.04fe0c850fb51p-3, 0x1.0a84fece943f1p-3, 0x1.101d44cd846e7p-3, 0x1.15c6ede481283p-3,
    0x1.1b820961da6d3p-3, 0x1.214ea67fd6484p-3, 0x1.272cd464f62ddp-3, 0x1.2d1ca2243ad71p-3,
    0x1.331e1ebd66a75p-3, 0x1.3931591d3ea45p-3, 0x1.3f56601dca0dp-3, 0x1.458d428690991p-3,
    0x1.4bd60f0cd76bdp-3, 0x1.5230d453dcc22p-3, 0x1.589da0ed12673p-3, 0x1.5f1c835856f6fp-3,
    0x1.65ad8a042df76p-3, 0x1.6c50c34df6d1bp-3, 0x1.73063d8222b2ap-3, 0x1.79ce06dc69587p-3,
    0x1.80a82d87fcd93p-3, 0x1.8794bf9fbc656p-3, 0x1.8e93cb2e660eep-3, 0x1.95a55e2ec79c2p-3,
    0x1.9cc9868bee6bp-3, 0x1.a4005221566e5p-3, 0x1.ab49cebb1846dp-3, 0x1.b2a60a1616803p-3,
    0x1.ba151598a70cep-3, 0x1.c196f77a31893p-3, 0x1.c92bc0fa1a447p-3, 0x1.d0d37f9a1f669p-3,
    0x1.d88e40cd9f0fap-3, 0x1.e05c11f9bfdbep-3, 0x1.e83d007598aefp-3, 0x1.f031198a57ce1p-3,
    0x1.f8386a7369481p-3, 0x1.0029802f4e595p-2, 0x1.0440743625214p-2, 0x1.086117d7bb9efp-2,
    0x1.0c8b7196fce82p-2, 0x1.10bf87f04e224p-2, 0x1.14fd61599fd29p-2, 0x1.194504427ee3bp-2,
    0x1.1d96771425646p-2, 0x1.21f1c0318afddp-2, 0x1.2656e5f77524ep-2, 0x1.2ac5eebc87091p-2,
    0x1.2f3ee0d1513ffp-2, 0x1.33c1c280612fap-2, 0x1.384e9a0e503c2p-2, 0x1.3ce56db9d2b4bp-2,
    0x1.418643bbc6852p-2, 0x1.4631224741ad2p-2, 0x1.4ae60f89a07cbp-2, 0x1.4fa511aa93976p-2,
    0x1.546e2ecc2dc2p-2, 0x1.59416d0af1786p-2, 0x1.5e1ed27dde4e1p-2, 0x1.630665367e1ccp-2,
    0x1.67f82b40f1fddp-2, 0x1.6cf42aa3ff12bp-2, 0x1.71fa69611b1d4p-2, 0x1.770aed7478e76p-2,
    0x1.7c25bcd5147b7p-2, 0x1.814add74bf30ap-2, 0x1.867a55402b886p-2, 0x1.8bb42a1ef8e05p-2,
    0x1.90f861f3befa7p-2, 0x1.9647029c19583p-2, 0x1.9ba011f0b26f2p-2, 0x1.a10395c54eb2bp-2,
    0x1.a67193e8d776bp-2, 0x1.abea122565abap-2, 0x1.b16d16404c739p-2, 0x1.b6faa5fa2391p-2,
    0x1.bc92c70ed1b3p-2, 0x1.c2357f35969b1p-2, 0x1.c7e2d421151f8p-2, 0x1.cd9acb7f5d0cfp-2,
    0x1.d35d6af9f4e3fp-2, 0x1.d92ab835e3747p-2, 0x1.df02b8d3b95b1p-2, 0x1.e4e5726f9a5b7p-2,
    0x1.ead2eaa1469b4p-2, 0x1.f0cb26fc23bfep-2, 0x1.f6ce2d0f45eb9p-2, 0x1.fcdc0265789cap-2,
    0x1.017a5642a3b89p-1, 0x1.048c187883659p-1, 0x1.07a34a936e2cep-1, 0x1.0abfef5063c35p-1,
    0x1.0de2096a54e3bp-1, 0x1.11099b9a2769ap-1, 0x1.1436a896ba603p-1, 0x1.17693314ea02ap-1,
    0x1.1aa13dc793b06p-1, 0x1.1ddecb5f99d53p-1, 0x1.2121de8be7c42p-1, 0x1.246a79f975869p-1,
    0x1.27b8a0534b9fcp-1, 0x1.2b0c544286c41p-1, 0x1.2e65986e5b84cp-1, 0x1.31c46f7c19f0dp-1,
    0x1.3528dc0f312a9p-1, 0x1.3892e0c932f14p-1, 0x1.3c028049d7219p-1, 0x1.3f77bd2eff2a7p-1,
    0x1.42f29a14b9772p-1, 0x1.4673199544d02p-1, 0x1.49f93e4913b14p-1, 0x1.4d850ac6cf957p-1,
    0x1.511681a35c39bp-1, 0x1.54ada571dad5fp-1, 0x1.584a78c3ad4bdp-1, 0x1.5becfe28794d5p-1,
    0x1.5f95382e2b799p-1, 0x1.63432960fa701p-1, 0x1.66f6d44b69dc6p-1, 0x1.6ab03b764d782p-1,
    0x1.6e6f6168cc03cp-1, 0x1.723448a86238cp-1, 0x1.75fef3b8e5b1dp-1, 0x1.79cf651c87cbp-1,
    0x1.7da59f53d87abp-1, 0x1.8181a4ddc921ep-1, 0x1.85637837af542p-1, 0x1.894b1bdd47994p-1,
    0x1.8d389248b826p-1, 0x1.912bddf2938d6p-1, 0x1.95250151db6bcp-1, 0x1.9923fedc03096p-1,
    0x1.9d28d904f1f5ap-1, 0x1.a133923f069d1p-1, 0x1.a5442cfb18d58p-1, 0x1.a95aaba87c668p-1,
    0x1.ad7710b503885p-1, 0x1.b1995e8d015dap-1, 0x1.b5c1979b4c66ap-1, 0x1.b9efbe4940ed5p-1,
    0x1.be23d4fec36aep-1, 0x1.c25dde2242e8p-1, 0x1.c69ddc18bb56ap-1, 0x1.cae3d145b7e3fp-1,
    0x1.cf2fc00b5546fp-1, 0x1.d381aaca44077p-1, 0x1.d7d993e1cabedp-1, 0x1.dc377dafc854dp-1,
    0x1.e09b6a90b634ep-1, 0x1.e5055cdfaa7e1p-1, 0x1.e97556f65a2edp-1, 0x1.edeb5b2d1b49bp-1,
    0x1.f2676bdae6f4ep-1, 0x1.f6e98b555b95ap-1, 0x1.fb71bbf0bee51p-1, 0x1p+0,
};
// clang-format on

// Of the colour as drawn, 8 bits a channel.
double Luminance(const QColor& colour) {
    // Converted once, so that a colour held as HSL or HSV is not converted again for each channel.
    // Alpha plays no part: a translucent colour counts as if it were opaque.
    const QColor rgb = colour.toRgb();
    // The channels run from 0 to 255, so they index the table directly. The weights add up to 1,
    // so white gives 1 and a grey gives its own table entry: grey 118 gives about 0.181.
    return 0.2126 * LinearLight[static_cast<size_t>(rgb.red())] +
           0.7152 * LinearLight[static_cast<size_t>(rgb.green())] +
           0.0722 * LinearLight[static_cast<size_t>(rgb.blue())];
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is at least 1. The 0.05 also keeps the divisor above zero for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(const QColor& colour) {
    // White contrasts more than black with any colour of relative luminance below this one.
    constexpr double EqualContrast = 0.179;
    // At the threshold both ratios are about 4.58: 1.05 / 0.229 for white and 0.229 / 0.05 for
    // black. Among greys, 117 (luminance 0.178) is dark and 118 (0.181) is not.
    return Luminance(colour) < EqualContrast;
}

QColor LightenedFrom(const QColor& colour, const QColor& dark, double ratio) {
    // The working colour stays in HSL through the whole loop. Were it taken back from the rounded
    // RGB colour at each step, the rounding errors would add up and the hue could drift.
    QColor lighter = colour.toHsl();
    // One step of 255 at a time, so that the result is the least change that is enough; white,
    // the last step, stands out from any dark colour. Measured as drawn, 8 bits a channel.
    for (;;) {
        // Going through rgb() drops the alpha, so the result is opaque even when no step is taken.
        const QColor drawn(lighter.rgb());
        // From black against black with a ratio of 3, grey 89 gives 2.998 and grey 90 gives 3.04,
        // so 90 is returned. The lightness test ends the loop when even white falls short of the
        // ratio; the caller then gets white. As the ratio has no direction, a colour already far
        // enough below `dark` passes at once.
        if (ContrastRatio(drawn, dark) >= ratio || lighter.lightness() >= 255) {
            return drawn;
        }
        // A grey has a hue of -1, which setHsl accepts, so it stays grey.
        lighter.setHsl(lighter.hslHue(), lighter.hslSaturation(), lighter.lightness() + 1,
                       lighter.alpha());
    }
}

QColor DarkenedFrom(const QColor& colour, const QColor& light, double ratio) {
    // As LightenedFrom, towards black, which stands out from any light colour; by value rather
    // than lightness, which would turn a near-white's faint tint into a strong one on the way.
    QColor darker = colour.toHsv();
    // Ends after at most 255 steps, as the value falls by one each time and zero stops it.
    for (;;) {
        const QColor drawn(darker.rgb());
        // From white against white with a ratio of 3, grey 149 gives 2.995 and grey 148 gives
        // 3.03, so 148 is returned. Where even black falls short, black is the result.
        if (ContrastRatio(drawn, light) >= ratio || darker.value() <= 0) {
            return drawn;
        }
        // For a near-white of 255, 250, 250 the HSV saturation is only 5 of 255, so at value 128
        // it is still almost grey. Its HSL saturation is full, and at lightness 128 it would be a
        // vivid red.
        darker.setHsv(darker.hsvHue(), darker.hsvSaturation(), darker.value() - 1, darker.alpha());
    }
}
