/*
 * Opens sealed files. It checks the magic and version, then deciphers the rest with
 * XChaCha20-Poly1305 under the content key, with the file's relative path as associated data.
 * OpenCompressed stops there; Open then inflates the raw deflate stream through a fresh Inflater
 * per call, so calls share no zlib state. Every failure leaves the output vector empty, and memory
 * that cannot be had becomes ReadFailed.
 */
#include "engine/strong/SealedFileReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <sodium.h>
#include <zlib.h>

#include "engine/strong/SealedFileFormat.h"

namespace nemora::engine::strong {
namespace {

// zlib counts in 32 bits: larger buffers go in pieces.
void Take(uInt& avail, std::size_t& left) {
    // Example: with 5000000000 bytes left and a 32-bit uInt, avail gets 4294967295 and 705032705
    // remain for the next piece.
    avail = static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
    left -= avail;
}

class Inflater {
public:
    // Negative window bits select raw deflate, with no zlib header or checksum, which is what the
    // writer produces.
    Inflater() { ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ready_) inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Decompresses the whole of `in`, which must be one raw deflate stream
    // that ends exactly at its end; `out` grows as needed (std::bad_alloc
    // when it cannot).
    Result Decompress(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
        if (!ready_) return Result::ReadFailed;
        stream_.next_in = const_cast<Bytef*>(in.data());
        std::size_t inLeft = in.size();
        std::size_t produced = 0;
        // Starts at four times the input, at least 256 bytes: a 100-byte stream gets 400 bytes of
        // room, then 800, then 1600 as each fills.
        out.resize(std::max<std::size_t>(in.size() * 4, 256));
        for (;;) {
            if (stream_.avail_in == 0) Take(stream_.avail_in, inLeft);
            if (produced == out.size()) out.resize(out.size() * 2);
            std::size_t outLeft = out.size() - produced;
            stream_.next_out = out.data() + produced;
            Take(stream_.avail_out, outLeft);
            const uInt room = stream_.avail_out;
            const int status = inflate(&stream_, Z_NO_FLUSH);
            // The room offered minus the room left is what this inflate call wrote.
            produced += room - stream_.avail_out;
            if (status == Z_STREAM_END) {
                // Bytes after the stream's end mean the payload was not exactly one stream.
                if (stream_.avail_in != 0 || inLeft != 0) return Result::DataCorrupt;
                out.resize(produced);
                return Result::Ok;
            }
            // No progress with room left: the input ended before the stream.
            if (status == Z_BUF_ERROR && stream_.avail_out == 0) continue;
            // Anything else fails: Z_DATA_ERROR for a damaged stream, or Z_BUF_ERROR with output
            // room left, which means the input ran out before the stream ended.
            if (status != Z_OK) return Result::DataCorrupt;
        }
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

}  // namespace

bool SealedFileReader::IsSealedFile(const std::uint8_t* data, std::size_t size) {
    // The size test comes first, so memcmp never reads past short data.
    return size >= sizeof kSealedMagic && std::memcmp(data, kSealedMagic, sizeof kSealedMagic) == 0;
}

Result SealedFileReader::OpenCompressed(const std::uint8_t* data, std::size_t size,
                                        std::string_view relativePath,
                                        std::vector<std::uint8_t>& compressed) const {
    compressed = {};
    if (size < kSmallestSealedFile) return Result::DataTruncated;
    if (!IsSealedFile(data, size) || data[kSealedVersionAt] != kSealedVersion) {
        return Result::DataCorrupt;
    }
    try {
        // The plaintext is the sealed bytes less the header and the tag, the two parts that
        // kSmallestSealedFile covers.
        compressed.resize(size - kSmallestSealedFile);
    } catch (const std::bad_alloc&) {
        return Result::ReadFailed;
    }
    // The nonce comes from the header and the path is the associated data, so a file copied under
    // another path fails the tag just as a damaged one does.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            compressed.data(), nullptr, nullptr, data + kSealedHeaderSize, size - kSealedHeaderSize,
            reinterpret_cast<const unsigned char*>(relativePath.data()), relativePath.size(),
            data + kSealedNonceAt, keys_.ContentKey().data()) != 0) {
        // Bytes deciphered under a failing tag are dropped rather than handed back.
        compressed = {};
        return Result::DataCorrupt;
    }
    return Result::Ok;
}

Result SealedFileReader::Open(const std::uint8_t* data, std::size_t size,
                              std::string_view relativePath,
                              std::vector<std::uint8_t>& payload) const {
    payload = {};
    if (size < kSmallestSealedFile) return Result::DataTruncated;
    if (!IsSealedFile(data, size) || data[kSealedVersionAt] != kSealedVersion) {
        return Result::DataCorrupt;
    }
    try {
        std::vector<std::uint8_t> compressed;
        if (const Result opened = OpenCompressed(data, size, relativePath, compressed);
            opened != Result::Ok) {
            return opened;
        }
        // Decompress may throw std::bad_alloc as its buffer grows; the catch below turns it into
        // ReadFailed with payload empty.
        const Result status = Inflater().Decompress(compressed, payload);
        if (status != Result::Ok) payload = {};
        return status;
    } catch (const std::bad_alloc&) {
        payload = {};
        return Result::ReadFailed;
    }
}

}  // namespace nemora::engine::strong
