"""The figures' statistics: medians and spreads, the ratio shell / bare with its 95% bootstrap
interval (drawn by pair, or by pair of groups), the verdict against a goal and the slope of a
growth."""

import random
import statistics


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def bootstrap_interval(draw, rounds, seed):
    """The 95% interval of shell / bare over rounds of draw(rng), which gives one drawn (bare,
    shell) pair of medians."""
    rng = random.Random(seed)
    ratios = []
    for _ in range(rounds):
        b, s = draw(rng)
        if b:
            ratios.append(s / b)
    ratios.sort()
    return ratios[int(0.025 * len(ratios))], ratios[int(0.975 * len(ratios)) - 1]


def ratio_interval(bare, shell, paired, rounds=4000, seed=1):
    """The ratio of the medians, shell over bare, and its 95% bootstrap interval: the runs are
    drawn again with replacement, by pair where the runs are paired (run i of each program was
    run one after the other), each list on its own otherwise."""
    pairs = [(b, s) for b, s in zip(bare, shell) if b is not None and s is not None]
    bare = [v for v in bare if v is not None]
    shell = [v for v in shell if v is not None]
    if not bare or not shell or not statistics.median(bare):
        return None, None, None
    if paired and len(pairs) >= 2:
        return grouped_ratio_interval([([b], [s]) for b, s in pairs], rounds, seed)

    def draw(rng):
        return (statistics.median(rng.choice(bare) for _ in bare),
                statistics.median(rng.choice(shell) for _ in shell))

    ratio = statistics.median(shell) / statistics.median(bare)
    return (ratio,) + bootstrap_interval(draw, rounds, seed)


def grouped_ratio_interval(pairs, rounds=4000, seed=1):
    """The ratio of the medians of every value, shell over bare, and its 95% bootstrap interval
    drawn by pair of groups: the values of one group (the navigations of one process) are not
    independent draws, as one process runs faster or slower than the next as a whole, and the
    pairs are what was run side by side."""
    bare = [v for b, _ in pairs for v in b]
    shell = [v for _, s in pairs for v in s]
    if not bare or not shell or not statistics.median(bare):
        return None, None, None

    def draw(rng):
        drawn = [pairs[rng.randrange(len(pairs))] for _ in pairs]
        return (statistics.median(v for p in drawn for v in p[0]),
                statistics.median(v for p in drawn for v in p[1]))

    ratio = statistics.median(shell) / statistics.median(bare)
    return (ratio,) + bootstrap_interval(draw, rounds, seed)


def verdict(low, high, goal):
    if goal is None or low is None:
        return None
    if high <= goal:
        return "ok"
    if low > goal:
        return "MISSED"
    return "not decided"


def slope(points):
    """The change per navigation of (navigation, value) points: the median of the slopes between
    every two marks (Theil-Sen), which one odd mark does not move as it moves a least-squares
    line (a mark read while the engine had just given memory back)."""
    slopes = [(y2 - y1) / (x2 - x1) for i, (x1, y1) in enumerate(points)
              for x2, y2 in points[i + 1:] if x2 != x1]
    return statistics.median(slopes) if slopes else 0.0
