#ifndef QORVAN_ERRORS_MESSAGES_HPP
#define QORVAN_ERRORS_MESSAGES_HPP

// Every message text the library raises, byte-exact (UTF-8). Code raises
// these constants, never literal copies of them.
namespace qorvan::messages {

// CADUtils: TMathUtils (EParamError unless noted).
/// CalcRoot with degree 0.
inline constexpr const char* CalcRootZeroDegree = "[Error] TMathUtils.CalcRoot: 根式次数为0";
/// CalcRoot: an even degree of a negative base.
inline constexpr const char* CalcRootEvenOfNegative =
    "[Error] TMathUtils.CalcRoot: 对负数求偶次方根";
/// CalcRoot: a negative degree of a zero (or NaN) base.
inline constexpr const char* CalcRootNegativeOfZero =
    "[Error] TMathUtils.CalcRoot: 对0求负数次方根";
/// CycInc with Sum <= 0.
inline constexpr const char* CycIncSumNotPositive = "[Error] TMathUtils.CycInc: 参数错误，Sum <= 0";
/// NormDeg beyond the 32-bit range.
inline constexpr const char* NormDegTooLarge = "[Error] TMathUtils.NormDeg: 数值太大";
/// NormRad beyond the 32-bit range.
inline constexpr const char* NormRadTooLarge = "[Error] TMathUtils.NormRad: 数值太大";
/// Max of an empty list.
inline constexpr const char* MaxEmpty = "[Error] TMathUtils.Max: 数据项数为0";
/// Min of an empty list.
inline constexpr const char* MinEmpty = "[Error] TMathUtils.Min: 数据项数为0";
/// Mean of an empty list.
inline constexpr const char* MeanEmpty = "[Error] TMathUtils.Mean: 数据项数为0";
/// Raised as the base rtl::Exception, not EParamError.
inline constexpr const char* CovCountsDiffer = "[Error] TMathUtils.Cov: 元素数量不同";
/// RandomDouble: no "[Error]" prefix.
/// RandomDouble with Start > End_.
inline constexpr const char* RandomMinAboveMax = "随机数最小值>最大值";
// Inputs the older build never returned from (it looped for ever or its
// integers overflowed); EParamError, in the house form.
/// CycInc on doubles: Base + Addition is infinite, or so large that adding
/// or subtracting Sum no longer changes it.
inline constexpr const char* CycIncTooLarge = "[Error] TMathUtils.CycInc: 数值太大";
/// CalcPi: more digits than TMathUtils::kCalcPiMaxDigits.
inline constexpr const char* CalcPiTooManyDigits = "[Error] TMathUtils.CalcPi: 位数太大";

// CADUtils: TDoubleFormatter (rtl::Exception).
/// The module has not been initialised, or has been finalised: the power
/// tables do not exist.
inline constexpr const char* DoubleFormatterNoTables =
    "TDoubleFormatter: power tables not available (module not initialized)";

// CycleFinder (rtl::Exception).
/// TDirectedGraph::AddEdge with an end outside the graph.
inline constexpr const char* AddEdgeOutOfRange = "Add Edge out of range";
/// TDirectedGraph::GetVertex / Vertices with an index past the vertex list.
inline constexpr const char* GetVertexOutOfRange = "Index out of range in GetVertex";

// MathAlgo (rtl::Exception).
/// A knapsack solver's rejected input.
inline constexpr const char* ErrorInput = "Error Input";

// TreeAlgorithm (rtl::Exception).
/// TFHeap::DecreaseKey with a key above the node's key.
inline constexpr const char* NewKeyNotDecreased = "NewKey is not decreased";
/// TSBTreeIntKey::Insert / TSBTreeFloatKey::Insert on a node that is not
/// lone (it has children, or its parent links to it).
inline constexpr const char* NodeAlreadyInTree = "Node is already in a tree";

}  // namespace qorvan::messages

#endif
