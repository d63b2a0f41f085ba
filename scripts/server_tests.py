#!/usr/bin/env python3
"""zembra-server against a real database: every endpoint and refusal, the leaderboard left as it
was by every refused post, and a server killed during a post. The replays come from the game
itself (zembra --replays) playing the example scripts."""
import argparse
import concurrent.futures
import http.client
import json
import os
import re
import signal
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse

ARGS = None
REPLAYS = []


def record_replays():
    out = os.path.join(ARGS.work, "replays")
    for i, example in enumerate(["sessao_completa.txt", "caminhada_equilibrada.txt"]):
        subprocess.run([os.path.join(ARGS.build, "src/app/zembra"), "--headless", "--script",
                        "scripts/examples/" + example, "--data-dir",
                        os.path.join(ARGS.work, "data-%d" % i), "--replays",
                        os.path.join(out, str(i))], check=True, stderr=subprocess.DEVNULL)
        for name in sorted(os.listdir(os.path.join(out, str(i)))):
            with open(os.path.join(out, str(i), name)) as f:
                REPLAYS.append(json.load(f))
    REPLAYS.sort(key=lambda r: r["distance"])


class Server:
    def __init__(self, database, *extra, env=None):
        self.database = database
        self.extra = list(extra)
        self.env = env
        self.start()

    def start(self):
        listen = [] if "--listen" in self.extra else ["--listen", "127.0.0.1:0"]
        self.process = subprocess.Popen(
            [os.path.join(ARGS.build, "src/server/zembra-server")] + listen +
            ["--database", self.database] + self.extra,
            stdout=subprocess.PIPE, text=True, env=self.env)
        line = self.process.stdout.readline()
        match = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
        if not match:
            raise RuntimeError("zembra-server did not start: " + line)
        self.port = int(match.group(1))

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()

    def stop(self):
        self.process.terminate()
        self.process.wait()

    def request(self, method, path, body=None, token=None, key=None, raw=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
        headers = {"Content-Type": "application/json"}
        if token:
            headers["Authorization"] = "Bearer " + token
        if key:
            headers["Idempotency-Key"] = key
        data = raw if raw is not None else (json.dumps(body) if body is not None else None)
        conn.request(method, path, body=data, headers=headers)
        res = conn.getresponse()
        text = res.read().decode()
        conn.close()
        try:
            return res.status, json.loads(text)
        except ValueError:
            return res.status, text

    def player(self, name):
        status, body = self.request("POST", "/v1/players", {"name": name})
        assert status == 201, (status, body)
        return body["id"], body["token"]

    def leaderboard(self):
        status, body = self.request("GET", "/v1/leaderboard?limit=100")
        assert status == 200, (status, body)
        return body["entries"]


def tampered(run):
    """The same run with every tilt turned the other way."""
    replay = re.sub(r"tilt (-?)(\d)", lambda m: "tilt " + ("" if m.group(1) else "-") + m.group(2),
                    run["replay"])
    assert replay != run["replay"]
    return dict(run, replay=replay)


def before_the_fall(run):
    """The run's replay cut a good while before the walker falls."""
    lines = [l for l in run["replay"].splitlines() if not l.startswith("until")]
    start = float(next(l for l in lines if l.startswith("start")).split()[2])
    return dict(run, replay="\n".join(lines + ["until %r" % (start + 0.5)]) + "\n")


class ServerTests(unittest.TestCase):
    database = None
    counter = 0

    @classmethod
    def setUpClass(cls):
        cls.server = Server(cls.database, "--post-limit", "8", "--post-window", "60")

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def name(self, stem):
        ServerTests.counter += 1
        return "%s %d" % (stem, ServerTests.counter)

    def post(self, run, token, key=None):
        return self.server.request("POST", "/v1/runs", run, token=token, key=key)

    def test_health(self):
        self.assertEqual(self.server.request("GET", "/v1/health")[0], 200)

    def test_players_have_unique_printable_names_and_tokens_of_their_own(self):
        name = self.name("Zé")
        pid, token = self.server.player(name)
        self.assertRegex(token, r"^%d\.[0-9a-f]{64}$" % pid)
        cases = [({"name": name}, 409), ({"name": ""}, 400), ({"name": "x" * 25}, 400),
                 ({"name": "tab\there"}, 400), ({"nome": "x"}, 400), ("[1]", 400)]
        for body, status in cases:
            with self.subTest(body=body):
                got = self.server.request("POST", "/v1/players", body if isinstance(body, dict)
                                          else None, raw=None if isinstance(body, dict) else body)
                self.assertEqual(got[0], status)
                self.assertIn("error", got[1])
        self.assertEqual(self.server.player("y" * 24)[0] > pid, True)

    def test_a_verified_run_ranks_and_its_retry_adds_nothing(self):
        pid, token = self.server.player(self.name("walker"))
        run = REPLAYS[-1]
        status, body = self.post(run, token, key="run-a")
        self.assertEqual(status, 201, body)
        self.assertEqual(body["distance"], run["distance"])
        status, again = self.post(run, token, key="run-a")
        self.assertEqual((status, again), (200, body))
        mine = [e for e in self.server.leaderboard() if e["player"] == pid]
        self.assertEqual(len(mine), 1)
        self.assertEqual(mine[0]["run"], body["run"])
        self.assertEqual(mine[0]["rank"], body["rank"])
        # Anyone can fetch the replay of a ranked run and check it again.
        self.assertEqual(self.server.request("GET", "/v1/runs/%d/replay" % body["run"])[1],
                         run["replay"])
        status, around = self.server.request("GET", "/v1/leaderboard?limit=3&around=%d" % pid)
        self.assertEqual(around["around"], {"player": pid, "rank": body["rank"]})
        self.assertIn(pid, [e["player"] for e in around["entries"]])

    def test_only_a_players_best_counts_and_ties_go_to_who_walked_first(self):
        first, first_token = self.server.player(self.name("first"))
        second, second_token = self.server.player(self.name("second"))
        short, long = REPLAYS[0], REPLAYS[-1]
        self.assertEqual(self.post(long, first_token)[0], 201)
        self.assertEqual(self.post(long, second_token)[0], 201)
        self.assertEqual(self.post(short, first_token)[0], 201)
        board = self.server.leaderboard()
        ranks = {e["player"]: e for e in board}
        self.assertEqual(ranks[first]["distance"], long["distance"])
        self.assertLess(ranks[first]["rank"], ranks[second]["rank"])
        self.assertEqual([e["rank"] for e in board], list(range(1, len(board) + 1)))
        self.assertEqual(len({e["player"] for e in board}), len(board))

    def test_refused_posts_leave_the_leaderboard_as_it_was(self):
        pid, token = self.server.player(self.name("cheat"))
        run = REPLAYS[-1]
        board = self.server.leaderboard()
        cases = [
            ("claims more than it walks", dict(run, distance=run["distance"] + 0.1), token, 422),
            ("tampered", tampered(run), token, 422),
            ("ends before the fall", before_the_fall(run), token, 422),
            ("cannot be played", dict(run, replay="at 1 jump\n"), token, 422),
            ("of another build", dict(run, build="0.0.1-other"), token, 422),
            ("without a token", run, None, 401),
            ("with a wrong token", run, "%d.%s" % (pid, "0" * 64), 401),
            ("with another player's id", run, "1" + token[token.index("."):], 401),
            ("malformed", {"build": run["build"], "replay": 7, "distance": 1}, token, 400),
        ]
        for why, body, tok, status in cases:
            with self.subTest(why):
                got = self.post(body, tok)
                self.assertEqual(got[0], status, got[1])
                self.assertIn("error", got[1])
        self.assertIn("build", self.post(dict(run, build="0.0.1-other"), token)[1]["error"])
        big = json.dumps(dict(run, replay="#" * (5 << 20)))
        self.assertEqual(self.server.request("POST", "/v1/runs", raw=big, token=token)[0], 413)
        self.assertEqual(self.server.leaderboard(), board)

    def test_a_flood_of_posts_is_refused_with_429(self):
        _, token = self.server.player(self.name("flood"))
        board = self.server.leaderboard()
        statuses = [self.post(tampered(REPLAYS[0]), token)[0] for _ in range(12)]
        self.assertEqual(statuses[:8], [422] * 8)
        self.assertEqual(statuses[8:], [429] * 4)
        self.assertEqual(self.post(REPLAYS[0], token)[0], 429)
        self.assertEqual(self.server.leaderboard(), board)

    def test_achievements_are_the_nine_of_the_catalogue_unlocked_by_verified_runs(self):
        pid, token = self.server.player(self.name("medal"))
        status, body = self.server.request("GET", "/v1/players/%d/achievements" % pid)
        self.assertEqual(status, 200)
        self.assertEqual(len(body["achievements"]), 9)
        self.assertFalse(any(a["unlocked"] for a in body["achievements"]))
        self.assertEqual(self.post(REPLAYS[-1], token)[0], 201)
        after = self.server.request("GET", "/v1/players/%d/achievements" % pid)[1]
        distances = [a for a in after["achievements"] if a["kind"] == "distance"]
        self.assertTrue(any(a["progress"] > 0 for a in distances))
        for a in after["achievements"]:
            self.assertEqual(a["unlocked"], a["progress"] == 100)
        self.assertEqual(self.server.request("GET", "/v1/players/999999/achievements")[0], 404)

    def test_a_player_renames_himself_only(self):
        pid, token = self.server.player(self.name("old"))
        other, _ = self.server.player(self.name("other"))
        new = self.name("new")
        self.assertEqual(self.server.request("PATCH", "/v1/players/%d" % pid, {"name": new},
                                             token=token)[0], 200)
        self.assertEqual(self.server.request("PATCH", "/v1/players/%d" % other, {"name": "z"},
                                             token=token)[0], 403)
        self.assertEqual(self.server.request("PATCH", "/v1/players/%d" % pid, {"name": new},
                                             token=None)[0], 401)


class KilledServerTests(unittest.TestCase):
    database = None

    def test_a_server_killed_during_a_post_keeps_its_data_and_the_retry_adds_one_run(self):
        server = Server(self.database)
        try:
            pid, token = server.player("killed %d" % (time.time_ns() % 10**9))
            run = REPLAYS[-1]
            board = server.leaderboard()
            posting = threading.Thread(target=lambda: self._post_ignoring_errors(server, run, token))
            posting.start()
            time.sleep(0.05)
            server.kill()
            posting.join()
            server.start()
            after = server.leaderboard()
            mine = [e for e in after if e["player"] == pid]
            self.assertLessEqual(len(mine), 1)
            self.assertEqual([e for e in after if e["player"] != pid], board)
            for _ in range(2):
                status, body = server.request("POST", "/v1/runs", run, token=token, key="once")
                self.assertIn(status, (200, 201), body)
            mine = [e for e in server.leaderboard() if e["player"] == pid]
            self.assertEqual(len(mine), 1)
            self.assertEqual(mine[0]["run"], body["run"])
        finally:
            server.stop()

    @staticmethod
    def _post_ignoring_errors(server, run, token):
        try:
            server.request("POST", "/v1/runs", run, token=token, key="once")
        except (OSError, http.client.HTTPException):
            pass


class SharedDatabaseTests(unittest.TestCase):
    database = None

    def test_two_server_processes_on_one_database_rank_and_limit_as_one(self):
        servers = [Server(self.database, "--post-limit", "4") for _ in range(2)]
        try:
            a, b = servers
            pid, token = a.player("shared %d" % (time.time_ns() % 10**9))
            self.assertEqual(b.request("POST", "/v1/runs", REPLAYS[-1], token=token,
                                       key="shared")[0], 201)
            self.assertEqual(a.request("POST", "/v1/runs", REPLAYS[-1], token=token,
                                       key="shared")[0], 200)
            self.assertEqual(a.leaderboard(), b.leaderboard())
            # The post limit counts the posts of both processes.
            statuses = [servers[i % 2].request("POST", "/v1/runs", tampered(REPLAYS[0]),
                                               token=token)[0] for i in range(5)]
            self.assertEqual(statuses, [422, 422, 422, 429, 429])
        finally:
            for server in servers:
                server.stop()


class RestartedDatabaseTests(unittest.TestCase):
    """PostgreSQL only: a database server that restarts drops every connection."""
    database = None

    def test_after_the_database_restarts_posts_fail_with_503_until_they_rank_again(self):
        server = Server(self.database, "--connections", "2")
        try:
            pid, token = server.player("restart %d" % (time.time_ns() % 10**9))
            subprocess.run(["bash", "-c", "source scripts/postgres-cluster.sh && "
                            "WORK=$ZEMBRA_PG_WORK restart_throwaway_postgres"], check=True)
            statuses = [server.request("POST", "/v1/runs", REPLAYS[-1], token=token, key="r")[0]
                        for _ in range(4)]
            # At most one failure for each connection the restart dropped; the retries then
            # rank the run once.
            self.assertIn(201, statuses)
            failed = statuses.index(201)
            self.assertTrue(1 <= failed <= 2, statuses)
            self.assertEqual(statuses[failed:], [201] + [200] * (3 - failed))
            mine = [e for e in server.leaderboard() if e["player"] == pid]
            self.assertEqual(len(mine), 1)
        finally:
            server.stop()


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def play(data, server, script, *extra, env=None):
    """Plays a script headless with the game as the server's client; returns the trace."""
    out = subprocess.run([os.path.join(ARGS.build, "src/app/zembra"), "--headless", "--script",
                          script, "--data-dir", data, "--server", server, "--trace"] + list(extra),
                         check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                         env=env)
    return [json.loads(l) for l in out.stdout.splitlines()]


def outbox(data):
    import sqlite3
    with sqlite3.connect(os.path.join(data, "zembra.db")) as db:
        return db.execute("SELECT COUNT(*) FROM online_outbox").fetchone()[0]


def registered(data):
    """The game's player id on the server, None before it registered."""
    import sqlite3
    with sqlite3.connect(os.path.join(data, "zembra.db")) as db:
        row = db.execute("SELECT id FROM online_player").fetchone()
        return row[0] if row else None


class NotTheServer:
    """Something else on the server's address (a proxy, a portal) answering every request with
    one status and a page of its own."""

    def __init__(self, port, status):
        import http.server

        class Handler(http.server.BaseHTTPRequestHandler):
            def answer(self):
                self.rfile.read(int(self.headers.get("Content-Length", 0)))
                page = b"<html><body>Sign in to the network</body></html>"
                self.send_response(status)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(page)))
                self.end_headers()
                self.wfile.write(page)

            do_GET = do_POST = do_PATCH = answer

            def log_message(self, *args):
                pass

        self.http = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.thread = threading.Thread(target=self.http.serve_forever)
        self.thread.start()

    def stop(self):
        self.http.shutdown()
        self.http.server_close()
        self.thread.join()


class GameClientTests(unittest.TestCase):
    database = None
    runs = 0

    def setUp(self):
        GameClientTests.runs += 1
        self.data = os.path.join(ARGS.work, "client-%d" % GameClientTests.runs)
        self.port = free_port()
        self.url = "http://127.0.0.1:%d" % self.port
        self.idle = os.path.join(ARGS.work, "idle.txt")
        with open(self.idle, "w") as f:
            f.write("until 2\n")

    def test_a_run_played_while_the_server_is_down_reaches_the_leaderboard_at_the_next_start(self):
        trace = play(self.data, self.url, "scripts/examples/vento_derruba.txt")
        shown = next(f["distance"] for f in trace if f.get("screen") == "score")
        self.assertGreater(shown, 0)
        self.assertEqual(outbox(self.data), 1)
        server = Server(self.database, "--listen", "127.0.0.1:%d" % self.port)
        try:
            play(self.data, self.url, self.idle)
            self.assertEqual(outbox(self.data), 0)
            board = server.leaderboard()
            mine = [e for e in board if e["player"] == registered(self.data)]
            self.assertEqual(len(mine), 1)
            self.assertAlmostEqual(mine[0]["distance"], shown, places=3)
            # Started again, the game sends nothing twice.
            play(self.data, self.url, self.idle)
            self.assertEqual(server.leaderboard(), board)
            # A name chosen later renames the same player.
            name = "Ana %d" % GameClientTests.runs
            play(self.data, self.url, self.idle, "--player-name", name)
            mine = [e for e in server.leaderboard() if e["player"] == registered(self.data)]
            self.assertEqual([e["name"] for e in mine], [name])
            # ... and so does one typed in the leaderboard view.
            typing = os.path.join(ARGS.work, "typing.txt")
            with open(typing, "w") as f:
                f.write("at 4.5 click btPlacares\nat 5.5 key Return\nat 6 text Lu\n"
                        "at 6.5 key Backspace\nat 7 text uz\nat 7.5 key Return\nuntil 9\n")
            play(self.data, self.url, typing)
            mine = [e for e in server.leaderboard() if e["player"] == registered(self.data)]
            self.assertEqual([e["name"] for e in mine], [name + "Luz"])
        finally:
            server.stop()

    def script(self, text):
        path = os.path.join(ARGS.work, "script-%d.txt" % GameClientTests.runs)
        with open(path, "w") as f:
            f.write(text)
        return path

    def choose_name(self, name):
        """Opens the leaderboard view from the menu and types a name into its empty field."""
        play(self.data, self.url, self.script(
            "at 4.5 click btPlacares\nat 5.5 key Return\nat 6 text %s\nat 6.5 key Return\n"
            "until 7\n" % name))

    def test_a_name_chosen_before_the_first_run_is_the_one_registered_and_ranked(self):
        server = Server(self.database, "--listen", "127.0.0.1:%d" % self.port)
        try:
            taken = "Taken %d" % GameClientTests.runs
            server.player(taken)
            self.choose_name(taken)
            self.assertIsNone(registered(self.data), "a taken name registers no one")
            name = "Rita %d" % GameClientTests.runs
            self.choose_name(name)
            player = registered(self.data)
            self.assertIsNotNone(player, "choosing a name is the first use")
            self.assertEqual(server.request("POST", "/v1/players", {"name": name})[0], 409)
            trace = play(self.data, self.url, "scripts/examples/vento_derruba.txt")
            shown = next(f["distance"] for f in trace if f.get("screen") == "score")
            mine = [e for e in server.leaderboard() if e["player"] == player]
            self.assertEqual([e["name"] for e in mine], [name])
            self.assertAlmostEqual(mine[0]["distance"], shown, places=3)
        finally:
            server.stop()

    def test_a_name_that_is_not_utf8_registers_with_its_broken_bytes_replaced(self):
        server = Server(self.database, "--listen", "127.0.0.1:%d" % self.port)
        try:
            # "\udcff" is the byte 0xFF on the command line: not UTF-8, which made the game throw
            # while writing the request, at this start and every later one.
            for _ in range(2):
                play(self.data, self.url, self.idle,
                     "--player-name", "Ana\udcff%d" % GameClientTests.runs)
            self.assertIsNotNone(registered(self.data))
            taken = {"name": "Ana\ufffd%d" % GameClientTests.runs}
            self.assertEqual(server.request("POST", "/v1/players", taken)[0], 409)
        finally:
            server.stop()

    def test_a_game_that_cannot_load_libcurl_says_so_and_keeps_the_run_for_the_next_start(self):
        damaged = os.path.join(ARGS.work, "damaged-libcurl")
        os.makedirs(damaged, exist_ok=True)
        with open(os.path.join(damaged, "libcurl.so.4"), "w") as f:
            f.write("not a library")
        server = Server(self.database, "--listen", "127.0.0.1:%d" % self.port)
        try:
            play(self.data, self.url, "scripts/examples/vento_derruba.txt",
                 env=dict(os.environ, LD_LIBRARY_PATH=damaged))
            with open(os.path.join(self.data, "zembra.log")) as f:
                said = [l for l in f if "cannot load libcurl.so.4" in l]
            self.assertEqual(len(said), 1)
            self.assertEqual(outbox(self.data), 1)
            self.assertIsNone(registered(self.data))
            play(self.data, self.url, self.idle)
            self.assertEqual(outbox(self.data), 0)
            self.assertIsNotNone(registered(self.data))
        finally:
            server.stop()

    def test_an_achievement_the_server_unlocks_is_announced_once(self):
        server = Server(self.database, "--listen", "127.0.0.1:%d" % self.port)
        try:
            play(self.data, self.url, "scripts/examples/caminhada_com_medalhas.txt")
            with open(os.path.join(self.data, "zembra.log")) as f:
                announced = [l for l in f if "online: achievement unlocked:" in l]
            self.assertEqual(len(announced), 2, "the run earns two medals")
            play(self.data, self.url, "scripts/examples/caminhada_com_medalhas.txt")
            with open(os.path.join(self.data, "zembra.log")) as f:
                again = [l for l in f if "online: achievement unlocked:" in l]
            self.assertEqual(again, [], "a medal held already is not announced again")
        finally:
            server.stop()

    def test_answers_not_in_the_servers_words_keep_the_run_and_the_player(self):
        server = Server(self.database, "--listen", "127.0.0.1:%d" % self.port)
        play(self.data, self.url, self.idle, "--player-name", "Kept %d" % GameClientTests.runs)
        server.stop()
        player = registered(self.data)
        self.assertIsNotNone(player)
        script = "scripts/examples/vento_derruba.txt"
        for status in (200, 401, 413, 422):
            with self.subTest(status=status):
                other = NotTheServer(self.port, status)
                try:
                    play(self.data, self.url, script)
                finally:
                    other.stop()
                script = self.idle
                self.assertEqual(outbox(self.data), 1)
                self.assertEqual(registered(self.data), player)
        server.start()
        try:
            play(self.data, self.url, self.idle)
            self.assertEqual(outbox(self.data), 0)
            self.assertEqual([e["player"] for e in server.leaderboard() if e["player"] == player],
                             [player])
        finally:
            server.stop()

    def test_signed_out_the_game_posts_nothing(self):
        server = Server(self.database, "--listen", "127.0.0.1:%d" % self.port)
        try:
            board = server.leaderboard()
            play(self.data, self.url, "scripts/examples/vento_derruba.txt", "--signed-out")
            self.assertEqual(outbox(self.data), 0)
            self.assertEqual(server.leaderboard(), board)
        finally:
            server.stop()


def children(pid):
    found = []
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/children" % (pid, task)) as f:
            found += [int(child) for child in f.read().split()]
    return found


class BusyServerTests(unittest.TestCase):
    database = None

    def test_a_verifier_that_died_between_posts_is_replaced_and_the_next_run_ranks(self):
        server = Server(self.database, "--workers", "1")
        try:
            pid, token = server.player("verifier %d" % (time.time_ns() % 10**9))
            self.assertEqual(server.request("POST", "/v1/runs", REPLAYS[0], token=token)[0], 201)
            workers = children(server.process.pid)
            self.assertEqual(len(workers), 1)
            os.kill(workers[0], signal.SIGKILL)
            status, body = server.request("POST", "/v1/runs", REPLAYS[-1], token=token)
            self.assertEqual(status, 201, body)
            mine = [e for e in server.leaderboard() if e["player"] == pid]
            self.assertEqual([e["distance"] for e in mine], [REPLAYS[-1]["distance"]])
        finally:
            server.stop()

    def test_a_verifier_that_cannot_start_answers_503_and_the_run_ranks_once_it_can(self):
        import shutil
        assets = os.path.join(ARGS.work, "assets-%d" % (time.time_ns() % 10**9))
        shutil.copytree(os.environ["ZEMBRA_ASSETS"], assets)
        server = Server(self.database, "--workers", "1", env=dict(os.environ, ZEMBRA_ASSETS=assets))
        try:
            pid, token = server.player("no verifier %d" % (time.time_ns() % 10**9))
            board = server.leaderboard()
            os.rename(assets, assets + ".away")
            status, body = server.request("POST", "/v1/runs", REPLAYS[-1], token=token, key="k")
            self.assertEqual(status, 503, body)
            self.assertEqual(server.leaderboard(), board)
            os.rename(assets + ".away", assets)
            status, body = server.request("POST", "/v1/runs", REPLAYS[-1], token=token, key="k")
            self.assertEqual(status, 201, body)
        finally:
            server.stop()

    def test_a_stopped_or_killed_server_leaves_no_verifier_behind(self):
        for how in ("stop", "kill"):
            with self.subTest(how):
                server = Server(self.database, "--workers", "3")
                _, token = server.player("%s %d" % (how, time.time_ns() % 10**9))
                with concurrent.futures.ThreadPoolExecutor(3) as pool:
                    list(pool.map(lambda _: server.request("POST", "/v1/runs", REPLAYS[0],
                                                           token=token), range(3)))
                workers = children(server.process.pid)
                self.assertGreater(len(workers), 1)
                getattr(server, how)()
                deadline = time.monotonic() + 5
                while any(os.path.exists("/proc/%d" % w) for w in workers) and \
                        time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertFalse([w for w in workers if os.path.exists("/proc/%d" % w)])

    def test_posts_beyond_the_verifiers_queue_get_503(self):
        server = Server(self.database, "--workers", "1", "--queue", "1")
        try:
            tokens = [server.player("busy %d %d" % (i, time.time_ns() % 10**9))[1] for i in range(8)]
            with concurrent.futures.ThreadPoolExecutor(len(tokens)) as pool:
                statuses = list(pool.map(
                    lambda t: server.request("POST", "/v1/runs", REPLAYS[-1], token=t)[0], tokens))
            self.assertIn(503, statuses)
            self.assertIn(201, statuses)
            self.assertEqual(set(statuses), {201, 503})
        finally:
            server.stop()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--database", action="append", required=True)
    ARGS = parser.parse_args()
    record_replays()
    assert len(REPLAYS) == 3 and REPLAYS[-1]["distance"] > REPLAYS[0]["distance"] > 0
    ok = True
    for database in ARGS.database:
        print("== zembra-server on " + database.split(":")[0], flush=True)
        suite = unittest.TestSuite()
        cases = [ServerTests, KilledServerTests, BusyServerTests, SharedDatabaseTests,
                 GameClientTests]
        if database.startswith("postgresql"):
            cases.append(RestartedDatabaseTests)
        for case in cases:
            bound = type(case.__name__, (case,), {"database": database})
            suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(bound))
        ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() and ok
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
