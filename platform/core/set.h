// TSet<E>: a set of the values of an enumeration, as the class library's "set of" types.
// Members are bit positions, so an enumeration used in a set keeps its values below 64;
// the published-property registry stores a set as that 64-bit mask.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>

template <typename E> class TSet {
  public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) {
        for (E item : items)
            FBits |= Bit(item);
    }

    static constexpr TSet FromInt(uint64_t bits) {
        TSet s;
        s.FBits = bits;
        return s;
    }
    constexpr uint64_t ToInt() const { return FBits; }

    constexpr bool Contains(E item) const { return (FBits & Bit(item)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TSet &Include(E item) {
        FBits |= Bit(item);
        return *this;
    }
    constexpr TSet &Exclude(E item) {
        FBits &= ~Bit(item);
        return *this;
    }
    // The class library's spelling: Set << a << b adds, Set >> a removes.
    constexpr TSet &operator<<(E item) { return Include(item); }
    constexpr TSet &operator>>(E item) { return Exclude(item); }

    constexpr TSet operator+(TSet other) const { return FromInt(FBits | other.FBits); }
    constexpr TSet operator-(TSet other) const { return FromInt(FBits & ~other.FBits); }
    constexpr TSet operator*(TSet other) const { return FromInt(FBits & other.FBits); }
    constexpr TSet &operator+=(TSet other) {
        FBits |= other.FBits;
        return *this;
    }
    constexpr TSet &operator-=(TSet other) {
        FBits &= ~other.FBits;
        return *this;
    }
    constexpr TSet &operator*=(TSet other) {
        FBits &= other.FBits;
        return *this;
    }
    constexpr bool operator==(const TSet &) const = default;
    // Subset test: every member of this set is in other.
    constexpr bool operator<=(TSet other) const { return (FBits & ~other.FBits) == 0; }

  private:
    static constexpr uint64_t Bit(E item) {
        const auto position = static_cast<unsigned>(item);
        if (position >= 64)
            throw std::out_of_range("TSet member beyond 63");
        return uint64_t{1} << position;
    }
    uint64_t FBits = 0;
};
