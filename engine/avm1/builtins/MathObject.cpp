// Math.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"

#include <cmath>
#include <limits>
#include <random>

namespace vdn::avm1 {

namespace {

double number(Vm& vm, std::span<const Value> args, std::size_t index)
{
    return index < args.size() ? vm.toNumber(args[index]) : std::nan("");
}

// A second argument converts too (its valueOf runs), though unused.
template <double (*Function)(double)>
Value unary(Vm& vm, Object*, std::span<const Value> args)
{
    const double x = number(vm, args, 0);
    if (args.size() > 1)
        (void)vm.toNumber(args[1]);
    return Value(Function(x));
}

double flashAbs(double x)
{
    return std::fabs(x);
}
double flashAcos(double x)
{
    return std::acos(x);
}
double flashAsin(double x)
{
    return std::asin(x);
}
double flashAtan(double x)
{
    return std::atan(x);
}
double flashCeil(double x)
{
    return std::ceil(x);
}
double flashCos(double x)
{
    return std::cos(x);
}
double flashExp(double x)
{
    return std::exp(x);
}
double flashFloor(double x)
{
    return std::floor(x);
}
double flashLog(double x)
{
    return std::log(x);
}
// Math.round goes half up: round(-2.5) is -2.
double flashRound(double x)
{
    return std::floor(x + 0.5);
}
double flashSin(double x)
{
    return std::sin(x);
}
double flashSqrt(double x)
{
    return std::sqrt(x);
}
double flashTan(double x)
{
    return std::tan(x);
}

// The arguments convert in order: their valueOf methods may trace.
Value atan2(Vm& vm, Object*, std::span<const Value> args)
{
    const double y = number(vm, args, 0);
    const double x = number(vm, args, 1);
    return Value(std::atan2(y, x));
}

Value pow(Vm& vm, Object*, std::span<const Value> args)
{
    const double base = number(vm, args, 0);
    const double exponent = number(vm, args, 1);
    return Value(std::pow(base, exponent));
}

// min and max compare two values, and only two: more are not even
// converted. With one argument the other is missing and the result NaN;
// with none it is the identity of the comparison.
template <bool Maximum>
Value extreme(Vm& vm, Object*, std::span<const Value> args)
{
    if (args.empty())
        return Value(Maximum ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    const double a = vm.toNumber(args[0]);
    const double b = args.size() > 1 ? vm.toNumber(args[1]) : std::nan("");
    if (std::isnan(a) || std::isnan(b))
        return Value(std::nan(""));
    return Value(Maximum ? std::max(a, b) : std::min(a, b));
}

// Like min and max, random converts two arguments (and ignores them).
Value random(Vm& vm, Object*, std::span<const Value> args)
{
    for (std::size_t i = 0; i < std::min<std::size_t>(args.size(), 2); ++i)
        static_cast<void>(vm.toNumber(args[i]));
    static std::mt19937_64 generator{std::random_device{}()};
    return Value(std::uniform_real_distribution<double>(0.0, 1.0)(generator));
}

} // namespace

void installMathObject(Vm& vm)
{
    Object* math = vm.newObject();
    vm.global()->defineValue("Math", Value(math), PropertyFlag::DontEnum);
    vm.defineMethod(math, "abs", &unary<flashAbs>);
    vm.defineMethod(math, "acos", &unary<flashAcos>);
    vm.defineMethod(math, "asin", &unary<flashAsin>);
    vm.defineMethod(math, "atan", &unary<flashAtan>);
    vm.defineMethod(math, "ceil", &unary<flashCeil>);
    vm.defineMethod(math, "cos", &unary<flashCos>);
    vm.defineMethod(math, "exp", &unary<flashExp>);
    vm.defineMethod(math, "floor", &unary<flashFloor>);
    vm.defineMethod(math, "log", &unary<flashLog>);
    vm.defineMethod(math, "round", &unary<flashRound>);
    vm.defineMethod(math, "sin", &unary<flashSin>);
    vm.defineMethod(math, "sqrt", &unary<flashSqrt>);
    vm.defineMethod(math, "tan", &unary<flashTan>);
    vm.defineMethod(math, "atan2", &atan2);
    vm.defineMethod(math, "pow", &pow);
    vm.defineMethod(math, "max", &extreme<true>);
    vm.defineMethod(math, "min", &extreme<false>);
    vm.defineMethod(math, "random", &random);
    const std::uint16_t constant = PropertyFlag::Hidden | PropertyFlag::ReadOnly;
    math->defineValue("E", Value(2.718281828459045), constant);
    math->defineValue("LN10", Value(2.302585092994046), constant);
    math->defineValue("LN2", Value(0.6931471805599453), constant);
    math->defineValue("LOG10E", Value(0.4342944819032518), constant);
    math->defineValue("LOG2E", Value(1.4426950408889634), constant);
    math->defineValue("PI", Value(3.141592653589793), constant);
    math->defineValue("SQRT1_2", Value(0.7071067811865476), constant);
    math->defineValue("SQRT2", Value(1.4142135623730951), constant);
}

} // namespace vdn::avm1
