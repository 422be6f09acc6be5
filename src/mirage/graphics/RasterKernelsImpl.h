// The kernel templates, included by RasterKernelsBaseline.cpp and RasterKernelsAvx2.cpp only, each
// time inside an unnamed namespace and under that file's instruction set, so the two sets of
// instantiations never meet at link time. The file includes nothing itself: its includer brings
// the standard headers in first, outside any target pragma.
//
// Every truth table gets its own kernel. The operation is written as a multiplexer on one of its
// three operands (P, S or D): where that operand's bit is 0 the result is a function f0 of the
// other two, where it is 1 a function f1. Each of f0, f1 and f0 ^ f1 is one of the sixteen
// two-input functions, at most two instructions, and the operand that gives the cheapest
// expression is chosen at compile time. The named operations come out as the one or two
// instructions they need.

// V is a vector of 32-bit lanes (GCC vector extension) or std::uint32_t itself for the tails.
template <class V> struct TLanes {
    static constexpr int Count = sizeof(V) / sizeof(std::uint32_t);
};

template <class V> inline __attribute__((always_inline)) V Ones() {
    if constexpr (TLanes<V>::Count == 1)
        return ~std::uint32_t(0);
    else
        return ~V{};
}

template <class V> inline __attribute__((always_inline)) V Load(const std::uint32_t* P) {
    V Value;
    __builtin_memcpy(&Value, P, sizeof Value);
    return Value;
}

template <class V> inline __attribute__((always_inline)) void Store(std::uint32_t* P, V Value) {
    __builtin_memcpy(P, &Value, sizeof Value);
}

// A value read once and used twice stays in a register: without this the compiler reads the
// destination again for its second use, and the reads, not the arithmetic, bound a masked kernel.
template <class V> inline __attribute__((always_inline)) void KeepInRegister(V& Value) {
    if constexpr (TLanes<V>::Count == 1)
        asm("" : "+r"(Value));
    else
        asm("" : "+x"(Value));
}

// The two-input function with truth nibble N: bit (2A + B) of N is the result for bits A, B.
template <unsigned N, class V> inline __attribute__((always_inline)) V Binary(V A, V B) {
    if constexpr (N == 0x0)
        return V{};
    else if constexpr (N == 0x1)
        return ~(A | B);
    else if constexpr (N == 0x2)
        return ~A & B;
    else if constexpr (N == 0x3)
        return ~A;
    else if constexpr (N == 0x4)
        return A & ~B;
    else if constexpr (N == 0x5)
        return ~B;
    else if constexpr (N == 0x6)
        return A ^ B;
    else if constexpr (N == 0x7)
        return ~(A & B);
    else if constexpr (N == 0x8)
        return A & B;
    else if constexpr (N == 0x9)
        return ~(A ^ B);
    else if constexpr (N == 0xA)
        return B;
    else if constexpr (N == 0xB)
        return ~(A & ~B);
    else if constexpr (N == 0xC)
        return A;
    else if constexpr (N == 0xD)
        return ~(~A & B);
    else if constexpr (N == 0xE)
        return A | B;
    else
        return Ones<V>();
}

// Instructions Binary<N> costs (NOT is an XOR with all ones).
constexpr int BinaryCost(unsigned N) {
    constexpr int Cost[16] = {0, 2, 1, 1, 1, 1, 1, 2, 1, 2, 0, 2, 0, 2, 1, 0};
    return Cost[N & 15];
}

// The truth nibble of the operation over the two operands left when operand Var (0 = P, 1 = S,
// 2 = D) is fixed to Value. The remaining operands keep their order P, S, D.
constexpr unsigned Cofactor(unsigned Truth, int Var, unsigned Value) {
    unsigned N = 0;
    for (unsigned A = 0; A < 2; ++A)
        for (unsigned B = 0; B < 2; ++B) {
            unsigned P, S, D;
            if (Var == 0) {
                P = Value, S = A, D = B;
            } else if (Var == 1) {
                P = A, S = Value, D = B;
            } else {
                P = A, S = B, D = Value;
            }
            unsigned Bit = (Truth >> (4 * P + 2 * S + D)) & 1u;
            N |= Bit << (2 * A + B);
        }
    return N;
}

constexpr int MuxCost(unsigned F0, unsigned F1) {
    if (F0 == F1)
        return BinaryCost(F0);
    if ((F0 == 0 && F1 == 15) || (F0 == 15 && F1 == 0))
        return F0 == 0 ? 0 : 1;
    if (F0 == 0 || F1 == 0 || F1 == 15)
        return BinaryCost(F0 ^ F1) + 1;
    if (F0 == 15)
        return BinaryCost(F1) + 2;
    if (F1 == (F0 ^ 15u))
        return BinaryCost(F0) + 1;
    return BinaryCost(F0) + BinaryCost(F0 ^ F1) + 2;
}

constexpr int BestVar(unsigned Truth) {
    int Best = 0;
    int BestCost = 1 << 20;
    for (int Var = 0; Var < 3; ++Var) {
        int Cost = MuxCost(Cofactor(Truth, Var, 0), Cofactor(Truth, Var, 1));
        if (Cost < BestCost) {
            Best = Var;
            BestCost = Cost;
        }
    }
    return Best;
}

template <unsigned Truth, class V> inline __attribute__((always_inline)) V Evaluate(V P, V S, V D) {
    constexpr int Var = BestVar(Truth);
    constexpr unsigned F0 = Cofactor(Truth, Var, 0);
    constexpr unsigned F1 = Cofactor(Truth, Var, 1);
    const V X = Var == 0 ? P : Var == 1 ? S : D;
    const V A = Var == 0 ? S : P;
    const V B = Var == 2 ? S : D;
    if constexpr (F0 == F1)
        return Binary<F0>(A, B);
    else if constexpr (F0 == 0 && F1 == 15)
        return X;
    else if constexpr (F0 == 15 && F1 == 0)
        return ~X;
    else if constexpr (F0 == 0)
        return X & Binary<F1>(A, B);
    else if constexpr (F1 == 0)
        return ~X & Binary<F0>(A, B);
    else if constexpr (F1 == 15)
        return X | Binary<F0>(A, B);
    else if constexpr (F0 == 15)
        return ~(X & ~Binary<F1>(A, B));
    else if constexpr (F1 == (F0 ^ 15u))
        return X ^ Binary<F0>(A, B);
    else
        return Binary<F0>(A, B) ^ (X & Binary<F0 ^ F1>(A, B));
}

// Eight pixels: one AVX2 vector or two SSE2 vectors, so a pattern row is made once per row. A
// masked kernel computes what the operation changes (its truth table XOR that of D) and lets it
// through where the mask is set: D ^ (M & (f ^ D)), the cheapest form for a masked result.
template <unsigned Truth, bool Masked, class V> struct TChunk {
    static constexpr int Lanes = TLanes<V>::Count;
    static constexpr int Parts = 8 / Lanes;
    static constexpr bool NeedS = ((Truth >> 2) & 0x33) != (Truth & 0x33);
    static constexpr bool NeedD = Masked || ((Truth >> 1) & 0x55) != (Truth & 0x55);

    V Pat[Parts];
    V Mask[Parts];

    // The pattern of a row from its eight tile bits: lane i of the chunk takes bit i.
    inline __attribute__((always_inline)) void LoadRow(std::uint32_t Bits, std::uint32_t Back,
                                                       std::uint32_t Diff) {
        for (int K = 0; K < Parts; ++K) {
            V LaneBit;
            for (int I = 0; I < Lanes; ++I)
                LaneBit[I] = 1u << (K * Lanes + I);
            const V On = (V)(((V{} + Bits) & LaneBit) == LaneBit);
            // Where a masked kernel writes, the pattern is the foreground.
            if constexpr (Masked) {
                Pat[K] = V{} + (Back ^ Diff);
                Mask[K] = On;
            } else {
                Pat[K] = (V{} + Back) ^ ((V{} + Diff) & On);
            }
        }
    }

    // The results for eight pixels, without storing them.
    struct TResult {
        V Part[Parts];
    };
    inline __attribute__((always_inline)) TResult Combine(const std::uint32_t* D,
                                                          const std::uint32_t* S) const {
        TResult Out;
        for (int K = 0; K < Parts; ++K) {
            const V SV = NeedS ? Load<V>(S + K * Lanes) : V{};
            V DV = NeedD ? Load<V>(D + K * Lanes) : V{};
            if constexpr (Masked) {
                KeepInRegister(DV);
                Out.Part[K] = DV ^ (Evaluate<Truth ^ 0xAAu, V>(Pat[K], SV, DV) & Mask[K]);
            } else {
                Out.Part[K] = Evaluate<Truth, V>(Pat[K], SV, DV);
                // A constant is hidden from the compiler, which would otherwise make a row of it
                // a call of memset.
                if constexpr (Truth == 0x00 || Truth == 0xFF)
                    KeepInRegister(Out.Part[K]);
            }
        }
        return Out;
    }
    static inline __attribute__((always_inline)) void Put(std::uint32_t* D, const TResult& R) {
        for (int K = 0; K < Parts; ++K)
            Store<V>(D + K * Lanes, R.Part[K]);
    }
    inline __attribute__((always_inline)) void Run(std::uint32_t* D, const std::uint32_t* S) const {
        Put(D, Combine(D, S));
    }
    // The chunk's first pixel alone, at D and S (those of a column 8 * K of the row).
    inline __attribute__((always_inline)) void RunFirst(std::uint32_t* D,
                                                        const std::uint32_t* S) const {
        const std::uint32_t P = Pat[0][0];
        const std::uint32_t SV = NeedS ? *S : 0;
        const std::uint32_t DV = *D;
        if constexpr (Masked)
            *D = DV ^ (Evaluate<Truth ^ 0xAAu, std::uint32_t>(P, SV, DV) & Mask[0][0]);
        else
            *D = Evaluate<Truth, std::uint32_t>(P, SV, DV);
    }
};

// The tile row Bits turned right by Shift columns (bit i becomes the bit of column i + Shift).
inline __attribute__((always_inline)) std::uint32_t TurnRow(std::uint32_t Bits, int Shift) {
    return ((Bits | Bits << 8) >> Shift) & 0xFFu;
}

template <unsigned Truth, bool Masked, class V>
inline __attribute__((always_inline)) void RunJob(const Rtl::RasterKernels::TRopJob& Ref) {
    using TC = TChunk<Truth, Masked, V>;
    // Locals, field by field: stores to pixels cannot touch them, and each is read as it was
    // written (a wider read of narrower stores waits for them to reach the cache).
    const std::ptrdiff_t Width = Ref.Width;
    const int Height = Ref.Height;
    std::uint32_t* const Dst = Ref.Dst;
    const std::ptrdiff_t DstStride = Ref.DstStride;
    const std::uint32_t* const Src = Ref.Src;
    const std::ptrdiff_t SrcStride = Ref.SrcStride;
    const std::uint64_t PatternBits = Ref.PatternBits;
    const std::uint32_t Back = Ref.PatternBack, Diff = Ref.PatternFore ^ Ref.PatternBack;
    auto RowBits = [PatternBits](int Row) {
        return std::uint32_t(PatternBits >> (8 * (Row & 7))) & 0xFFu;
    };
    // One pixel, X of a row whose pattern bits are Bits.
    auto Pixel = [Back, Diff](std::uint32_t* D, const std::uint32_t* S, std::uint32_t Bits,
                              std::ptrdiff_t X) {
        const std::uint32_t SV = TC::NeedS ? S[X] : 0;
        const std::uint32_t DV = D[X];
        const std::uint32_t On = 0u - ((Bits >> (X & 7)) & 1u);
        const std::uint32_t P = Back ^ (Diff & On);
        if constexpr (Masked)
            D[X] = DV ^ (Evaluate<Truth ^ 0xAAu, std::uint32_t>(P, SV, DV) & On);
        else
            D[X] = Evaluate<Truth, std::uint32_t>(P, SV, DV);
    };
    // Rows narrower than a chunk go pixel by pixel. Rows of whole chunks and one pixel more end
    // with that pixel alone (cheaper than a chunk, which at a control's widths shows). Other rows
    // end with a chunk on their last eight pixels, which may overlap the chunk before: it is
    // combined before that one is stored, so every pixel is combined with its destination as it
    // was.
    const bool Narrow = Width < 8;
    const bool One = !Narrow && (Width & 7) == 1;
    const bool Tail = !Narrow && (Width & 7) != 0 && !One;
    const std::ptrdiff_t TailX = Width - 8;
    // The chunks of the tile's rows, made once: at the start of a row and at its tail. A pattern
    // without a hatch has one row, the same at the tail.
    const bool Plain = !Masked && Diff == 0;
    const int TileRows = Plain ? 1 : Height < 8 ? Height : 8;
    const int RowMask = Plain ? 0 : 7;
    TC Heads[8], Tails[8];
    for (int K = 0; K < TileRows; ++K) {
        Heads[K].LoadRow(RowBits(K), Back, Diff);
        if (Tail)
            Tails[K].LoadRow(TurnRow(RowBits(K), int(TailX & 7)), Back, Diff);
    }
    if (Narrow) {
        for (int Row = 0; Row < Height; ++Row) {
            std::uint32_t* D = Dst + Row * DstStride;
            const std::uint32_t* S = TC::NeedS ? Src + Row * SrcStride : nullptr;
            const std::uint32_t Bits = RowBits(Row);
            for (std::ptrdiff_t X = 0; X < Width; ++X)
                Pixel(D, S, Bits, X);
        }
        return;
    }
    // Rows of a control's size, a few chunks wide, go without a loop inside the row.
    const std::ptrdiff_t Last32 = Width - 32, Last8 = Width - 8;
    auto Rows = [&](auto Chunks, auto LastAlone) {
        constexpr int Count = decltype(Chunks)::value;
        constexpr bool OnePixel = decltype(LastAlone)::value;
        for (int Row = 0; Row < Height; ++Row) {
            std::uint32_t* D = Dst + Row * DstStride;
            const std::uint32_t* S = TC::NeedS ? Src + Row * SrcStride : nullptr;
            const TC& Head = Heads[Row & RowMask];
            typename TC::TResult Last;
            if (!OnePixel && Tail)
                Last = Tails[Row & RowMask].Combine(D + TailX, TC::NeedS ? S + TailX : nullptr);
            if constexpr (Count > 0) {
                for (int K = 0; K < Count; ++K)
                    Head.Run(D + 8 * K, TC::NeedS ? S + 8 * K : nullptr);
            } else {
                // Four chunks a turn against a bound worked out once, so that the loop's own
                // instructions do not count beside those of a chunk; then what is left.
                std::ptrdiff_t X = 0;
                for (; X <= Last32; X += 32) {
                    Head.Run(D + X, TC::NeedS ? S + X : nullptr);
                    Head.Run(D + X + 8, TC::NeedS ? S + X + 8 : nullptr);
                    Head.Run(D + X + 16, TC::NeedS ? S + X + 16 : nullptr);
                    Head.Run(D + X + 24, TC::NeedS ? S + X + 24 : nullptr);
                }
                for (; X <= Last8; X += 8)
                    Head.Run(D + X, TC::NeedS ? S + X : nullptr);
            }
            if constexpr (OnePixel) // the last pixel is in a column 8 * K, the tile's first
                Head.RunFirst(D + Width - 1, TC::NeedS ? S + Width - 1 : nullptr);
            else if (Tail)
                TC::Put(D + TailX, Last);
        }
    };
    using TNoPixel = std::false_type;
    using TOnePixel = std::true_type;
    switch (Width >> 3) {
    case 1:
        One ? Rows(std::integral_constant<int, 1>{}, TOnePixel{})
            : Rows(std::integral_constant<int, 1>{}, TNoPixel{});
        break;
    case 2:
        One ? Rows(std::integral_constant<int, 2>{}, TOnePixel{})
            : Rows(std::integral_constant<int, 2>{}, TNoPixel{});
        break;
    case 3:
        One ? Rows(std::integral_constant<int, 3>{}, TOnePixel{})
            : Rows(std::integral_constant<int, 3>{}, TNoPixel{});
        break;
    case 4:
        One ? Rows(std::integral_constant<int, 4>{}, TOnePixel{})
            : Rows(std::integral_constant<int, 4>{}, TNoPixel{});
        break;
    default:
        One ? Rows(std::integral_constant<int, 0>{}, TOnePixel{})
            : Rows(std::integral_constant<int, 0>{}, TNoPixel{});
        break;
    }
}

template <unsigned Truth, bool Masked> void Kernel(const Rtl::RasterKernels::TRopJob& Job) {
    RunJob<Truth, Masked, TVector>(Job);
}

template <std::size_t... I>
constexpr Rtl::RasterKernels::TRopKernelTable MakeTable(std::index_sequence<I...>) {
    return {{&Kernel<unsigned(I), false>...}, {&Kernel<unsigned(I), true>...}};
}
