#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nemora::engine::strong {

// The key that stands for the author when every password is lost: 160
// random bits, shown once as "nemora-recovery-" and four groups of eight
// base32 letters, never stored. Its slot is a person's slot whose wrapping
// key comes from these bytes instead of a password (no Argon2id: the bits
// are random already).
class RecoveryKey {
public:
    static constexpr std::size_t kSize = 20;
    static constexpr std::string_view kPrefix = "nemora-recovery-";
    using Bytes = std::array<std::uint8_t, kSize>;

    static RecoveryKey New();

    // Reads the text New's key is shown as; case and the group dashes are
    // forgiven, blanks around it too. nullopt for anything else.
    static std::optional<RecoveryKey> Parse(std::string_view text);

    // True when `text` begins as a recovery key does (a password that looks
    // like one is tried as one first).
    static bool LooksLikeOne(std::string_view text);

    ~RecoveryKey();
    RecoveryKey(const RecoveryKey&) = default;
    RecoveryKey& operator=(const RecoveryKey&) = default;

    std::string Text() const;
    const Bytes& Raw() const { return bytes_; }

private:
    RecoveryKey() = default;
    Bytes bytes_{};
};

}  // namespace nemora::engine::strong
