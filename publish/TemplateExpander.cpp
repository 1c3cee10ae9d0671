/*
 * Expands a page template in one pass: Run scans the bytes, Dollar and Percent act on the two-byte
 * markers, and Flush writes the pending literal run (the bytes from s_ up to the marker) before a
 * marker takes effect or a value goes out. The on_ switch, turned off by "$0" and on by "$1" when
 * comments are dropped, stops both the flushing and the value markers, so no value inside a
 * dropped block is computed. ok_ stops all output after the first failed write.
 */
#include "publish/TemplateExpander.h"

#include <string>

namespace nemora::publish {
namespace {

// One expansion's state for a single Expand call; it refers to the template, the values and the
// file through a span and references.
class Expansion {
public:
    Expansion(std::span<const std::uint8_t> templ, const TemplateValues& values, bool comment,
              bool valuesActive, engine::OutputFile& out)
        : t_(templ), values_(values), comment_(comment), valuesActive_(valuesActive), out_(out) {}

    bool Run() {
        const std::size_t n = t_.size();
        while (i_ < n && ok_) {
            const std::uint8_t c = t_[i_];
            // -1 when the byte is the template's last. No marker matches -1, so a trailing "$" or
            // "%" stays an ordinary byte and goes out with the final flush.
            const int d = i_ + 1 < n ? t_[i_ + 1] : -1;
            if (c == '$') {
                Dollar(d);
            } else if (c == '%' && valuesActive_ && on_) {
                Percent(d);
            } else {
                ++i_;
            }
        }
        // When the template ends inside a dropped block, its tail is never written.
        if (on_) Flush(n);
        return ok_;
    }

private:
    void Dollar(int d) {
        // The run before the marker goes out first. While output is off, that run is skipped.
        if (on_) Flush(i_);
        switch (d) {
            case '$':  // "$$": the second one starts the next run
                s_ = i_ + 1;
                i_ += 2;
                return;
            // The marker bytes are skipped in either mode. With comments kept, "x$0y$1z" gives
            // "xyz"; with them dropped, on_ turns off at "$0" and the result is "xz".
            case '0':
                if (!comment_) on_ = false;
                s_ = i_ += 2;
                return;
            case '1':
                if (!comment_) on_ = true;
                s_ = i_ += 2;
                return;
            default:  // an ordinary "$"; the next byte is looked at again
                s_ = i_;
                i_ += 1;
                return;
        }
    }

    void Percent(int d) {
        // on_ is always true here, because Run calls Percent only then.
        Flush(i_);
        if (d == '%') {
            s_ = i_ + 1;
            i_ += 2;
        } else if (d >= '0' && d <= '6') {
            Value(d - '0');
            s_ = i_ += 2;
        } else {
            s_ = i_;
            i_ += 1;
        }
    }

    void Value(int number) {
        switch (number) {
            case 0:
                Write(values_.dataFile);
                break;
            case 1:
                Write(values_.prompt);
                break;
            case 2:
                // Marker 2 writes nothing when cookies are off, whatever cookieKey holds.
                if (values_.cookieOn) Write(values_.cookieKey);
                break;
            case 3:
                Write(values_.keepDays);
                break;
            case 4:
                Write(values_.askSaveCookie);
                break;
            case 5:
                // Called anew at each %5, so each occurrence gets what the function returns then;
                // an unset function writes nothing.
                Write(values_.windowName ? values_.windowName() : std::string());
                break;
            // Only 6 reaches here, because Percent passes only 0 to 6.
            default:
                Write(values_.decoder);
                break;
        }
    }

    // Writes the pending run, template bytes s_ up to `end`.
    // After a failed write nothing more is written.
    void Flush(std::size_t end) {
        if (ok_ && end > s_ && !out_.Write(t_.data() + s_, end - s_)) ok_ = false;
    }

    void Write(const std::string& value) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.data());
        // An empty value costs no write call.
        if (ok_ && !value.empty() && !out_.Write(bytes, value.size())) ok_ = false;
    }

    std::span<const std::uint8_t> t_;
    const TemplateValues& values_;
    const bool comment_;
    const bool valuesActive_;
    engine::OutputFile& out_;
    std::size_t i_ = 0;  // scan position
    std::size_t s_ = 0;  // start of the pending run
    bool on_ = true;     // output switch
    bool ok_ = true;
};

}  // namespace

bool TemplateExpander::Expand(std::span<const std::uint8_t> templ, const TemplateValues& values,
                              Comments comments, ValueMarkers markers, engine::OutputFile& out) {
    // Keep means the comment blocks' text stays and only their markers go; Active enables %0 to
    // %6.
    return Expansion(templ, values, comments == Comments::Keep, markers == ValueMarkers::Active,
                     out)
        .Run();
}

}  // namespace nemora::publish
