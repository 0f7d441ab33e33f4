"""The figures' statistics: medians and spreads, the ratio shell / bare as the median of the
pairs' ratios with its 95% bootstrap interval, the verdict against a goal, how many pairs an
undecided verdict needs, and the slope of a growth."""

import math
import random
import statistics


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def median_interval(ratios, rounds=4000, seed=1):
    """The median of these ratios and its 95% bootstrap interval: the ratios drawn again with
    replacement, rounds times."""
    ratios = [r for r in ratios if r is not None]
    if not ratios:
        return None, None, None
    rng = random.Random(seed)
    n = len(ratios)
    medians = sorted(statistics.median(ratios[rng.randrange(n)] for _ in range(n))
                     for _ in range(rounds))
    return (statistics.median(ratios), medians[int(0.025 * rounds)],
            medians[int(0.975 * rounds) - 1])


def ratio_interval(bare, shell, rounds=4000, seed=1):
    """The ratio shell over bare as the median of the pairs' ratios (run i of each program ran
    one right after the other), with its 95% bootstrap interval drawn by pair. A pair's two runs
    meet the machine in the same state, so its ratio keeps what the machine's drift from one
    pair to the next would add to a ratio of the two medians. A pair with a value missing is
    left out."""
    return median_interval([s / b for b, s in zip(bare, shell)
                            if b and s is not None], rounds, seed)


def grouped_ratio_interval(pairs, rounds=4000, seed=1):
    """The same for pairs of groups, [(bare's values, shell's values)], one pair of processes
    each: a pair's ratio is that of its two medians. The values of one process are not
    independent draws (one process runs faster or slower than the next as a whole); the pairs
    of processes are."""
    return median_interval([statistics.median(s) / statistics.median(b) for b, s in pairs
                            if b and s and statistics.median(b)], rounds, seed)


def verdict(low, high, goal):
    if goal is None or low is None:
        return None
    if high <= goal:
        return "ok"
    if low > goal:
        return "MISSED"
    return "not decided"


def pairs_needed(pairs, ratio, low, high, goal):
    """The number of pairs in all at which the interval would clear the goal, estimated from the
    spread measured so far: an interval drawn from n pairs narrows as 1 / sqrt(n), so its side
    toward the goal (in log ratio, where it is about symmetric) reaches the goal at n * (side /
    distance)^2 pairs. pairs itself when the verdict is decided; None without a goal or an
    interval; math.inf when the ratio sits on the goal, which no number of pairs decides."""
    if goal is None or low is None or ratio is None or ratio <= 0 or low <= 0:
        return None
    if verdict(low, high, goal) != "not decided":
        return pairs
    distance = abs(math.log(goal) - math.log(ratio))
    if distance == 0:
        return math.inf
    side = math.log(high) - math.log(ratio) if ratio < goal else math.log(ratio) - math.log(low)
    return max(pairs + 1, math.ceil(pairs * (side / distance) ** 2))


def slope(points):
    """The change per navigation of (navigation, value) points: the median of the slopes between
    every two marks (Theil-Sen), which one odd mark does not move as it moves a least-squares
    line (a mark read while the engine had just given memory back)."""
    slopes = [(y2 - y1) / (x2 - x1) for i, (x1, y1) in enumerate(points)
              for x2, y2 in points[i + 1:] if x2 != x1]
    return statistics.median(slopes) if slopes else 0.0
