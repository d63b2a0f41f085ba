#!/usr/bin/env python3
"""Measures zembra-server on loopback, on each database given: verified runs per CPU-second (the
server, its verifier and the database server together, one verifier), what one post costs alone
and without its verification, and the latency of a post under 64 concurrent clients. Bounded: a
fixed number of posts. Both databases, PostgreSQL in a throwaway cluster:
    bash scripts/bench-server.sh build
One database:
    python3 scripts/bench-server.py --build build --database URL [--database-pid PID]"""
import argparse
import concurrent.futures
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
import server_tests  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """CPU time of a process and every live descendant."""
    if not pid:
        return 0.0
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    total = (int(fields[11]) + int(fields[12])) / TICK
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/children" % (pid, task)) as f:
            for child in f.read().split():
                total += cpu_seconds(int(child))
    return total


def quantile(times, q):
    ordered = sorted(times)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))] * 1000


def timed_post(server, run, token, expected):
    start = time.perf_counter()
    status, body = server.request("POST", "/v1/runs", run, token=token)
    elapsed = time.perf_counter() - start
    assert status == expected, (status, body)
    return elapsed


def measure(database, database_pid, run, args, work):
    name = database.split(":")[0]
    if name == "sqlite":
        database = "sqlite:%s/bench.db" % work
    figures = {"database": name}

    # One verifier, posts one after another: the CPU of a verified run, and a post alone.
    server = server_tests.Server(database, "--workers", "1", "--post-limit", "1000000")
    _, token = server.player("alone %d" % (time.time_ns() % 10**9))
    before = cpu_seconds(server.process.pid) + cpu_seconds(database_pid)
    alone = [timed_post(server, run, token, 201) for _ in range(args.sequential)]
    used = cpu_seconds(server.process.pid) + cpu_seconds(database_pid) - before
    figures["runs_per_cpu_s"] = args.sequential / used
    figures["alone_p50"] = quantile(alone, 0.5)
    # Refused before verification (another build): the HTTP and database part of a post.
    other = dict(run, build="0-other")
    figures["unverified_p50"] = quantile(
        [timed_post(server, other, token, 422) for _ in range(args.sequential)], 0.5)
    server.stop()

    # Latency: the clients at once, each posting its runs in turn.
    server = server_tests.Server(database, "--workers", str(args.workers), "--post-limit",
                                 "1000000", "--queue", str(args.clients * 2))
    stem = time.time_ns() % 10**9
    tokens = [server.player("client %d %d" % (stem, i))[1] for i in range(args.clients)]
    start = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(args.clients) as pool:
        latencies = [t for times in pool.map(
            lambda tok: [timed_post(server, run, tok, 201) for _ in range(args.posts)], tokens)
            for t in times]
    wall = time.perf_counter() - start
    server.stop()
    figures.update(p50=quantile(latencies, 0.5), p99=quantile(latencies, 0.99),
                   max=max(latencies) * 1000, rate=len(latencies) / wall)
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--database", action="append", required=True,
                        help="sqlite (a fresh file) or a postgresql:// URL; repeatable")
    parser.add_argument("--database-pid", action="append", type=int, default=[],
                        help="the database server's main process, its CPU counted too; one per "
                        "--database, 0 for none")
    parser.add_argument("--workers", type=int, default=8)
    parser.add_argument("--clients", type=int, default=64)
    parser.add_argument("--posts", type=int, default=4, help="posts per client")
    parser.add_argument("--sequential", type=int, default=40, help="posts one after another")
    args = parser.parse_args()
    pids = args.database_pid + [0] * (len(args.database) - len(args.database_pid))
    os.environ.setdefault("ZEMBRA_ASSETS", os.path.join(os.getcwd(), "assets"))
    with tempfile.TemporaryDirectory() as work:
        server_tests.ARGS = argparse.Namespace(build=args.build, work=work)
        server_tests.record_replays()
        run = server_tests.REPLAYS[-1]
        lines = run["replay"].splitlines()
        seconds = float(lines[-1].split()[1]) - float(
            next(line for line in lines if line.startswith("start")).split()[2])
        print("replay: %.1f m walked in %.1f s of play, %d bytes; %d cores, load %.1f" % (
            run["distance"], seconds, len(run["replay"]), os.cpu_count(), os.getloadavg()[0]))
        rows = [measure(db, pid, run, args, work) for db, pid in zip(args.database, pids)]
    print("| | " + " | ".join(r["database"] for r in rows) + " |")
    print("|---|" + "---|" * len(rows))
    lines = [
        ("verified runs per CPU-second (1 verifier)", "runs_per_cpu_s", "%.1f"),
        ("one post alone, p50", "alone_p50", "%.0f ms"),
        ("one post refused before verification, p50", "unverified_p50", "%.1f ms"),
        ("%d clients, %d verifiers: p50" % (args.clients, args.workers), "p50", "%.0f ms"),
        ("... p99", "p99", "%.0f ms"),
        ("... max", "max", "%.0f ms"),
        ("... posts per second", "rate", "%.1f"),
    ]
    for label, key, form in lines:
        print("| %s | %s |" % (label, " | ".join(form % r[key] for r in rows)))


if __name__ == "__main__":
    main()
