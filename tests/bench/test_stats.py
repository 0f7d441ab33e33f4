"""The bench's statistics on data whose answer is known: the verdicts of make bench come from
these functions, so a fault here reports a goal met that is not."""

import math
import random
import statistics
import unittest

import stats

NORMAL = statistics.NormalDist()


def lognormal_pairs(n, sigma, ratio=1.0, seed=7):
    """n pairs of (bare, shell) whose log ratio is normal around log(ratio) with spread sigma."""
    rng = random.Random(seed)
    pairs = []
    for _ in range(n):
        bare = 100.0 * math.exp(rng.gauss(0, 0.2))
        pairs.append((bare, bare * ratio * math.exp(rng.gauss(0, sigma))))
    return pairs


class RatioInterval(unittest.TestCase):
    def test_a_constant_ratio_has_no_width(self):
        bare = [90.0, 100.0, 250.0, 120.0, 95.0]
        ratio, low, high = stats.ratio_interval(bare, [1.1 * b for b in bare])
        self.assertAlmostEqual(ratio, 1.1)
        self.assertAlmostEqual(low, 1.1)
        self.assertAlmostEqual(high, 1.1)

    def test_the_interval_has_the_width_of_the_median_of_a_normal_sample(self):
        # The pairs' log ratios are normal with spread sigma; the bare's own spread between
        # pairs cancels in each pair. The median of n normal values has a standard error of
        # sigma * sqrt(pi / 2) / sqrt(n), so the 95% interval is about 1.96 of it each side.
        sigma, n = 0.10, 400
        bare, shell = zip(*lognormal_pairs(n, sigma))
        ratio, low, high = stats.ratio_interval(list(bare), list(shell))
        expected = 1.96 * sigma * math.sqrt(math.pi / 2) / math.sqrt(n)
        self.assertLess(low, 1.0)
        self.assertGreater(high, 1.0)
        self.assertAlmostEqual(math.log(high / low) / 2, expected, delta=0.25 * expected)

    def test_the_interval_covers_the_true_ratio_about_95_times_in_100(self):
        covered = 0
        for seed in range(100):
            bare, shell = zip(*lognormal_pairs(20, 0.08, ratio=1.04, seed=seed))
            _, low, high = stats.ratio_interval(list(bare), list(shell), rounds=1000)
            covered += low <= 1.04 <= high
        # A bootstrap of 20 pairs is a little narrow; far below 88 it would not be an interval
        # of 95%, and 100 of 100 would mean it is much too wide.
        self.assertGreaterEqual(covered, 88)
        self.assertLessEqual(covered, 99)

    def test_the_machine_s_drift_between_pairs_cancels(self):
        # Each pair ran at the machine's speed of its moment (a factor of ten between pairs),
        # the shell always 5% slower: the pairs' ratios are all 1.05, which a ratio of the two
        # programs' medians would not see through.
        bare = [10.0 * (10 ** (i % 2)) * (1 + i / 100) for i in range(20)]
        ratio, low, high = stats.ratio_interval(bare, [1.05 * b for b in bare])
        self.assertAlmostEqual(ratio, 1.05)
        self.assertAlmostEqual(low, 1.05)
        self.assertAlmostEqual(high, 1.05)

    def test_missing_values_leave_their_pair_out(self):
        ratio, low, high = stats.ratio_interval([100.0, None, 100.0, 120.0],
                                                [110.0, 500.0, None, 132.0])
        self.assertAlmostEqual(ratio, 1.1)
        self.assertAlmostEqual(low, 1.1)
        self.assertAlmostEqual(high, 1.1)
        self.assertEqual(stats.ratio_interval([None], [1.0]), (None, None, None))


class GroupedRatioInterval(unittest.TestCase):
    def test_groups_are_drawn_whole(self):
        # Within each process the shell is 2% slower; processes differ by a factor of three.
        # Drawing whole pairs of processes keeps that: every draw's medians come from
        # the same processes on both sides.
        pairs = []
        for i in range(20):
            speed = 3.0 if i % 2 else 1.0
            bare = [speed * (20 + k) for k in range(30)]
            pairs.append((bare, [1.02 * v for v in bare]))
        ratio, low, high = stats.grouped_ratio_interval(pairs)
        self.assertAlmostEqual(ratio, 1.02)
        self.assertAlmostEqual(low, 1.02)
        self.assertAlmostEqual(high, 1.02)

    def test_the_spread_between_groups_sets_the_width(self):
        # Every process's ratio is off by its own factor (sigma 0.05 in log): many values a
        # process do not narrow the interval below the spread of 20 processes' ratios.
        rng = random.Random(3)
        pairs = []
        for _ in range(20):
            off = math.exp(rng.gauss(0, 0.05))
            bare = [25.0 + rng.random() for _ in range(50)]
            pairs.append((bare, [off * v for v in bare]))
        _, low, high = stats.grouped_ratio_interval(pairs)
        self.assertGreater(math.log(high / low) / 2, 0.5 * 1.96 * 0.05 / math.sqrt(20))


class Verdict(unittest.TestCase):
    def test_verdicts(self):
        rows = [
            # low, high, goal, verdict
            (0.95, 1.02, 1.03, "ok"),
            (0.95, 1.03, 1.03, "ok"),  # the whole interval meets the goal
            (1.00, 1.04, 1.03, "not decided"),
            (1.03, 1.06, 1.03, "not decided"),  # the goal itself is inside
            (1.031, 1.06, 1.03, "MISSED"),
            (1.00, 1.00, None, None),
            (None, None, 1.03, None),
        ]
        for low, high, goal, expected in rows:
            with self.subTest(low=low, high=high, goal=goal):
                self.assertEqual(stats.verdict(low, high, goal), expected)


class PairsNeeded(unittest.TestCase):
    def test_estimates(self):
        rows = [
            # pairs, ratio, low, high, goal, pairs in all
            # The side toward the goal is twice the distance: four times the pairs.
            (20, 1.00, 0.96, 1.0404, 1.02, 80),
            (16, 1.00, 0.98, 1.04, 1.02, 63),  # 16 * (ln 1.04 / ln 1.02)^2 = 62.8
            # Above the goal the lower side counts.
            (20, 1.08, 1.04, 1.20, 1.06, 82),  # 20 * (ln(1.08/1.04) / ln(1.08/1.06))^2 = 81.5
            # Decided: no more.
            (20, 1.00, 0.98, 1.02, 1.03, 20),
            (20, 1.10, 1.07, 1.13, 1.05, 20),
            # Barely undecided: at least one more.
            (20, 1.00, 0.97, 1.0301, 1.03, 21),
        ]
        for pairs, ratio, low, high, goal, expected in rows:
            with self.subTest(pairs=pairs, ratio=ratio, goal=goal):
                self.assertEqual(stats.pairs_needed(pairs, ratio, low, high, goal), expected)

    def test_a_ratio_on_the_goal_is_never_decided(self):
        self.assertEqual(stats.pairs_needed(20, 1.05, 1.00, 1.10, 1.05), math.inf)

    def test_no_goal_or_no_interval(self):
        self.assertIsNone(stats.pairs_needed(20, 1.0, 0.9, 1.1, None))
        self.assertIsNone(stats.pairs_needed(0, None, None, None, 1.05))

    def test_that_many_pairs_of_the_same_spread_decide(self):
        # Pairs whose log ratios are the quantiles of a normal spread of 0.1 around log 0.97,
        # against a goal of 1.00: any number of them has that spread exactly. The median's
        # interval is then 1.96 * 0.1 * sqrt(pi / 2) / sqrt(n) each side, which reaches the
        # goal's distance, log(1 / 0.97), at 65 pairs: the estimate from 8 or 16 pairs says
        # about that, and the verdict is decided there and not well before.
        goal, known = 1.00, 65

        def pairs(n):
            bare = [100.0 + (7 * i) % 13 for i in range(n)]
            logs = [math.log(0.97) + 0.1 * NORMAL.inv_cdf((i + 0.5) / n) for i in range(n)]
            return bare, [b * math.exp(x) for b, x in zip(bare, logs)]

        for first in (8, 16):
            ratio, low, high = stats.ratio_interval(*pairs(first))
            self.assertEqual(stats.verdict(low, high, goal), "not decided")
            needed = stats.pairs_needed(first, ratio, low, high, goal)
            self.assertAlmostEqual(needed, known, delta=0.2 * known)
        _, low, high = stats.ratio_interval(*pairs(int(1.2 * known)))
        self.assertEqual(stats.verdict(low, high, goal), "ok")
        _, low, high = stats.ratio_interval(*pairs(int(0.7 * known)))
        self.assertEqual(stats.verdict(low, high, goal), "not decided")


class Slope(unittest.TestCase):
    def test_a_line(self):
        self.assertAlmostEqual(stats.slope([(n, 5.0 + 3.0 * n) for n in range(100, 1001, 100)]),
                               3.0)

    def test_one_odd_mark_does_not_move_it(self):
        points = [(n, 5.0 + 3.0 * n) for n in range(100, 1001, 100)]
        points[4] = (500, 0.0)  # read while the engine had given memory back
        self.assertAlmostEqual(stats.slope(points), 3.0)

    def test_flat_and_degenerate(self):
        self.assertEqual(stats.slope([(1, 7.0), (2, 7.0), (3, 7.0)]), 0.0)
        self.assertEqual(stats.slope([(1, 7.0)]), 0.0)
        self.assertEqual(stats.slope([(1, 7.0), (1, 9.0)]), 0.0)


class Spread(unittest.TestCase):
    def test_median_min_max_without_missing_values(self):
        self.assertEqual(stats.spread([3.0, None, 1.0, 2.0]), (2.0, 1.0, 3.0))
        self.assertIsNone(stats.spread([None]))


if __name__ == "__main__":
    unittest.main()
