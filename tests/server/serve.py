#!/usr/bin/env python3
"""The loopback web server of the tests: serves a folder of files, answers a table of scripted
paths (the hostile answers among them), and logs every request, one line each, flushed at once.

    serve.py --root DIR --log FILE [--port-file FILE] [--routes FILE]

It binds 127.0.0.1 on a free port and writes "http://127.0.0.1:PORT" to --port-file (whole, via a
rename) and to standard output. --routes names a JSON object of extra fixed answers by path
(with the query), each {"status": 200, "type": "...", "body": "...", "headers": {...}}; another
test suite can so add its service answers without touching this file.

Scripted paths (the query gives the numbers):
    /status/N            status N with a short text body (404, 403, 429, 500...)
    /status/N/ANYTHING   the same for every path under it, so that SOFA_HOSTS can point a whole
                         service at a refusing server
    /empty               200 with an empty body
    /bytes/N             200 with N bytes streamed in 64 KiB pieces, never held whole
    /drip?every=S&bytes=N   200 announcing N bytes, then one byte each S seconds
    /cut?bytes=N&sent=M  200 announcing N bytes, sends M of them, then closes the connection
    /redirect?to=PATH    302 to PATH on this server
    /redirect-file       302 to a file: address
    /wrong-type          200 claiming application/json, with a PNG signature and binary bytes
    /text?body=B&type=T  200 with the body B (URL-decoded) and the content type T

Store catalogues, in the shapes of those services (SOFA_HOSTS puts the host first in the path):
    /api.gog.com/v2/games/ID                          GOG's catalogue: a game of GOG_GAMES, else 404
    /storeedgefd.dsx.mp.microsoft.com/v9.0/products/ID   the Microsoft Store: MS_PRODUCTS, else 404
    /images.gog-statics.com/NAME, /store-images.s-microsoft.com/image/NAME
                                                      pictures made here (PNG; ?w=&h= size them)
    An id of "empty", "notjson", "bare" or "dates" answers empty, HTML, {} or odd dates.

Box art collections for emulator games:
    /api.github.com/repos/libretro-thumbnails/REPO/git/trees/master[?recursive=1]
    /api.github.com/repos/libretro-thumbnails/REPO/git/trees/SHA
                      git trees of a repository of THUMBNAIL_REPOS (a repository marked "cut"
                      answers its recursive tree truncated, so only its Named_Boxarts subtree
                      names the pictures); others 404
    /raw.githubusercontent.com/libretro-thumbnails/REPO/master/FOLDER/NAME.png
                      a picture made here for a listed name (a "link" entry answers the path of
                      the picture it stands for, as git serves a symbolic link), else 404
Anything else is a file under --root (a folder or a missing file: 404).
"""
import argparse
import json
import os
import random
import socket
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlsplit

PIECE = 65536


def pattern(n):
    """n bytes of a repeating, position-dependent pattern, so a shifted or cut copy shows."""
    unit = bytes(range(251))  # a prime length: pieces never line up with 64 KiB reads
    whole, rest = divmod(n, len(unit))
    return unit * whole + unit[:rest]


# ---- store catalogues -------------------------------------------------------------------------

GOG_PICS = "https://images.gog-statics.com/"
MS_PICS = "https://store-images.s-microsoft.com/image/"

GOG_GAMES = {
    "1207664643": {"title": "The Witcher 3: Wild Hunt", "date": "2015-05-18T22:00:00+03:00",
                   "tags": ["RPG", "Open World", "Fantasy", "Story Rich"], "developers": ["CD PROJEKT RED"],
                   "publisher": "CD PROJEKT RED", "overview": "Become a monster slayer for hire.",
                   "description": "<p>You are Geralt of Rivia, mercenary monster slayer.</p>"
                                  "<ul><li>Play as a <b>professional</b> monster hunter</li>"
                                  "<li>Vast open world &amp; 100+ hours</li></ul>"},
}

MS_PRODUCTS = {
    "9PINEPEAK001": {"title": "Pine Peak & Beyond", "developer": "Studio Pine", "publisher": "Pine Publishing",
                     "categories": ["Platformer", "Action & adventure"], "date": "2021-11-30T00:00:00.0000000Z",
                     "short": "Climb the <i>peak</i>.", "description": "A climbing game &amp; more.\r\n\r\nPlay it."},
}


def gog_answer(gid, game):
    pic = lambda name: {"href": GOG_PICS + "%s_%s.jpg" % (gid, name)}
    return {
        "inDevelopment": {"active": False, "until": None},
        "copyrights": "\u00a9 " + game["publisher"],
        "isUsingDosBox": False,
        "description": game["description"],
        "size": 50 * 1024 ** 3,
        "overview": game["overview"],
        "featuresDescription": "",
        "_links": {
            "self": {"href": "https://api.gog.com/v2/games/%s" % gid},
            "store": {"href": "https://www.gog.com/game/x"},
            "support": {"href": "https://www.gog.com/support/x"},
            "forum": {"href": "https://www.gog.com/forum/x"},
            "icon": pic("icon"),
            "iconSquare": pic("icon_square"),
            "logo": {"href": GOG_PICS + "%s_logo.png" % gid},
            "boxArtImage": pic("box"),
            "backgroundImage": pic("background"),
            "galaxyBackgroundImage": pic("galaxy_bg"),
        },
        "_embedded": {
            "product": {"isAvailableForSale": True, "isVisibleInCatalog": True, "isPreorder": False,
                        "isVisibleInAccount": True, "id": int(gid), "title": game["title"],
                        "isInstallable": True, "globalReleaseDate": game["date"], "hasProductCard": True,
                        "gogReleaseDate": game["date"], "isSecret": False},
            "productType": "GAME",
            "localizations": [{"_embedded": {"language": {"code": "en-US", "name": "English"}}}],
            "videos": [],
            "bonuses": [{"name": "Soundtrack", "type": {"name": "soundtrack", "slug": "soundtrack"}}],
            "screenshots": [{"_links": {"self": {"href": GOG_PICS + "%s_shot%d_{formatter}.jpg" % (gid, i),
                                                  "templated": True, "formatters": ["ggvgl", "ggvgm", "ggvgt"]}}}
                            for i in range(5)],
            "publisher": {"name": game["publisher"]},
            "developers": [{"name": d} for d in game["developers"]],
            "supportedOperatingSystems": [{"operatingSystem": {"name": "windows", "versions": "10, 11"},
                                           "systemRequirements": []}],
            "tags": [{"id": str(i), "name": t, "slug": t.lower().replace(" ", "-")} for i, t in enumerate(game["tags"])],
            "properties": [],
            "esrbRating": None,
            "features": [{"id": "single", "name": "Single-player"}],
            "editions": [],
            "series": None,
        },
    }


def ms_answer(pid, game):
    image = lambda kind, name, w, h: {"ImageType": kind, "Url": MS_PICS + "apps.%s.%s" % (pid, name),
                                      "Width": w, "Height": h, "BackgroundColor": "#1B2838",
                                      "ForegroundColor": "#FFFFFF", "Caption": "", "ImagePositionInfo": ""}
    return {
        "Path": "/v9.0/products/%s" % pid,
        "ExpiryUtc": "2030-01-01T00:00:00.0000000Z",
        "Payload": {
            "ProductId": pid, "Title": game["title"], "Type": "ProductDetails", "ProductFamilyName": "Games",
            "DeveloperName": game["developer"], "PublisherName": game["publisher"], "PublisherId": "12345",
            "Categories": game["categories"], "ReleaseDateUtc": game["date"],
            "ShortDescription": game["short"], "Description": game["description"],
            "Images": [image("Logo", "logo", 300, 300), image("BoxArt", "boxart", 1080, 1080),
                       image("Poster", "poster", 720, 1080), image("SuperHeroArt", "hero", 3840, 2160),
                       image("Screenshot", "shot0", 1920, 1080), image("Screenshot", "shot1", 1920, 1080)],
            "Platforms": ["Windows.Desktop", "Windows.Xbox"], "AverageRating": 4.6, "RatingCount": 1234,
            "Price": 19.99, "DisplayPrice": "$19.99", "IsGamingAppOnly": True,
        },
    }


ODD_ANSWERS = {
    "empty": (200, b"", "application/json"),
    "notjson": (200, b"<html><body>Service busy</body></html>", "text/html"),
    "bare": (200, b"{}", "application/json"),
}


def odd_dates_answer(gog):
    base = gog_answer("1", GOG_GAMES["1207664643"]) if gog else ms_answer("DATES0000001", MS_PRODUCTS["9PINEPEAK001"])
    if gog:
        base["_embedded"]["product"]["globalReleaseDate"] = "2015"
    else:
        base["Payload"]["ReleaseDateUtc"] = "2015-07"
    return base


def store_answer(path):
    """(status, body, type) for a store catalogue path, or None when the path is not one."""
    gog = "/api.gog.com/v2/games/"
    ms = "/storeedgefd.dsx.mp.microsoft.com/v9.0/products/"
    for prefix, table, make, missing in (
            (gog, GOG_GAMES, gog_answer, {"error": "not_found", "error_description": "Product not found"}),
            (ms, MS_PRODUCTS, ms_answer, {"ErrorCode": "ProductNotFound", "Message": "No product"})):
        if not path.startswith(prefix):
            continue
        pid = path[len(prefix):]
        if pid in ODD_ANSWERS:
            return ODD_ANSWERS[pid]
        if pid == "dates":
            return 200, json.dumps(odd_dates_answer(prefix == gog)).encode(), "application/json"
        if pid in table:
            return 200, json.dumps(make(pid, table[pid]), indent=1).encode(), "application/json"
        return 404, json.dumps(missing).encode(), "application/json"
    return None


def png(width, height, seed):
    """A picture made here: a gradient with a little noise, so it does not compress to nothing."""
    rnd = random.Random(seed)
    r0, g0, b0 = rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)
    n = width * 3
    noise = rnd.randbytes(n + 64).translate(bytes(i & 15 for i in range(256)))
    masks = [int.from_bytes(noise[off:off + n], "big") for off in range(64)]
    rows = []
    for y in range(height):
        shade = y * 160 // max(1, height - 1)
        base = bytes(((r0 + shade) & 255, (g0 + shade // 2) & 255, (b0 + 255 - shade) & 255)) * width
        rows.append(b"\0" + (int.from_bytes(base, "big") ^ masks[(y * 7) % 64]).to_bytes(n, "big"))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


PICTURE_HOSTS = ("/images.gog-statics.com/", "/store-images.s-microsoft.com/image/")
PICTURE_SIZES = (("logo", 400, 150), ("icon", 128, 128), ("box", 600, 900), ("poster", 600, 900),
                 ("background", 1280, 720), ("hero", 1280, 720), ("shot", 640, 360))
_pictures = {}
_pictures_lock = threading.Lock()


def store_picture(path, q):
    if not path.startswith(PICTURE_HOSTS):
        return None
    name = path.rsplit("/", 1)[-1]
    w, h = 640, 360
    for part, pw, ph in PICTURE_SIZES:
        if part in name:
            w, h = pw, ph
            break
    try:
        w = min(1920, max(1, int(q.get("w", w))))
        h = min(1080, max(1, int(q.get("h", h if "w" not in q else w * 9 // 16))))
    except ValueError:
        pass
    key = (name, w, h)
    with _pictures_lock:
        if key not in _pictures:
            _pictures[key] = png(w, h, zlib.crc32(name.encode()))
        return _pictures[key]


# ---- box art collections ----------------------------------------------------------------------

THUMBNAIL_REPOS = {
    "Nintendo_-_Super_Nintendo_Entertainment_System": {
        "names": ["Super Metroid (Japan, USA) (En,Ja)", "Super Metroid (Europe) (En,Fr,De)",
                  "Super Mario World (USA)", "Legend of Zelda, The - A Link to the Past (USA)"]},
    "Nintendo_-_Game_Boy_Advance": {
        "names": ["Metroid Fusion (USA)", "Metroid Fusion (Europe) (En,Fr,De,Es,It)", "Golden Sun (USA, Europe)"],
        "links": {"Golden Sun (USA, Europe)": "Golden Sun (USA, Europe) (Rev 1)"}},
    "Sega_-_Mega_Drive_-_Genesis": {
        "names": ["Sonic The Hedgehog (USA, Europe)", "Sonic & Knuckles (World)"], "cut": True},
}


def sha_of(text):
    return "%040x" % (zlib.crc32(text.encode()) * 0x10001)


def tree_entry(path, kind, size=0):
    e = {"path": path, "mode": "040000" if kind == "tree" else "100644", "type": kind, "sha": sha_of(path),
         "url": "https://api.github.com/repos/libretro-thumbnails/x/git/%ss/%s" % (kind, sha_of(path))}
    if kind == "blob":
        e["size"] = size
    return e


def collection_answer(path, query):
    """(status, body, type) for a collection path, or None when the path is not one."""
    api = "/api.github.com/repos/libretro-thumbnails/"
    raw = "/raw.githubusercontent.com/libretro-thumbnails/"
    if path.startswith(api):
        parts = path[len(api):].split("/")
        repo = THUMBNAIL_REPOS.get(parts[0])
        if not repo or parts[1:3] != ["git", "trees"] or len(parts) != 4:
            return 404, b'{"message":"Not Found","documentation_url":"https://docs.github.com/rest"}', "application/json"
        ref, names = parts[3], repo["names"]
        folders = ["Named_Boxarts", "Named_Snaps", "Named_Titles"]
        if ref == "master" and "recursive" in query:
            tree = [tree_entry(f, "tree") for f in folders]
            for f in folders:
                tree += [tree_entry("%s/%s.png" % (f, n), "blob", 31337) for n in names]
            if repo.get("cut"):
                tree = tree[:3]  # cut before the pictures, as GitHub cuts a big tree
            body = {"sha": sha_of(parts[0]), "url": "x", "tree": tree, "truncated": bool(repo.get("cut"))}
        elif ref == "master":
            body = {"sha": sha_of(parts[0]), "url": "x", "tree": [tree_entry(f, "tree") for f in folders] +
                    [tree_entry("README.md", "blob", 100)], "truncated": False}
        elif ref == sha_of("Named_Boxarts"):
            body = {"sha": ref, "url": "x", "tree": [tree_entry(n + ".png", "blob", 31337) for n in names],
                    "truncated": False}
        else:
            return 404, b'{"message":"Not Found"}', "application/json"
        return 200, json.dumps(body, indent=1).encode(), "application/json"
    if path.startswith(raw):
        parts = path[len(raw):].split("/")
        repo = THUMBNAIL_REPOS.get(parts[0])
        if not repo or len(parts) != 4 or parts[1] != "master" or not parts[3].endswith(".png"):
            return 404, b"404: Not Found", "text/plain"
        name = parts[3][:-4]
        link = repo.get("links", {}).get(name)
        if link:
            return 200, ("../%s/%s.png" % (parts[2], link)).encode(), "text/plain"
        real = name in repo["names"] or name in repo.get("links", {}).values()
        if not real:
            return 404, b"404: Not Found", "text/plain"
        w, h = (300, 420) if parts[2] == "Named_Boxarts" else (320, 240)
        key = (path, w, h)
        with _pictures_lock:
            if key not in _pictures:
                _pictures[key] = png(w, h, zlib.crc32(path.encode()))
            return 200, _pictures[key], "image/png"
    return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "SofaTestServer/1"
    sys_version = ""

    def log_message(self, fmt, *args):  # the server's own log below replaces stderr lines
        pass

    def note(self, status, sent):
        with self.server.log_lock:
            self.server.log_file.write("%s %s %d %d\n" % (self.command, self.path, status, sent))
            self.server.log_file.flush()

    def head(self, status, length, ctype="application/octet-stream", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        if length is not None:
            self.send_header("Content-Length", str(length))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True

    def answer(self, status, body, ctype="text/plain", extra=None):
        self.head(status, len(body), ctype, extra)
        if self.command != "HEAD":
            self.wfile.write(body)
        self.note(status, len(body))

    def stream(self, n):
        self.head(200, n)
        sent = 0
        try:
            unit = pattern(251 * (PIECE // 251))  # whole pattern periods, so pieces join seamlessly
            while sent < n:
                piece = unit[: min(len(unit), n - sent)]
                self.wfile.write(piece)
                sent += len(piece)
        except OSError:
            pass
        self.note(200, sent)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        url = urlsplit(self.path)
        q = {k: v[0] for k, v in parse_qs(url.query, keep_blank_values=True).items()}
        path = unquote(url.path)
        routes = self.server.routes
        try:
            if self.path in routes or path in routes:
                r = routes.get(self.path) or routes[path]
                body = r.get("body", "")
                body = body.encode("utf-8") if isinstance(body, str) else bytes(body)
                return self.answer(int(r.get("status", 200)), body, r.get("type", "application/json"),
                                   r.get("headers"))
            if path.startswith("/status/"):
                status = int(path[len("/status/"):].split("/")[0])
                return self.answer(status, b"scripted status %d\n" % status)
            if path == "/empty":
                return self.answer(200, b"")
            if path.startswith("/bytes/"):
                return self.stream(int(path[len("/bytes/"):]))
            if path == "/drip":
                every, n = float(q.get("every", "20")), int(q.get("bytes", "100"))
                self.head(200, n)
                sent = 0
                try:
                    while sent < n:
                        self.wfile.write(b"x")
                        self.wfile.flush()
                        sent += 1
                        if sent < n:
                            time.sleep(every)
                except OSError:
                    pass
                return self.note(200, sent)
            if path == "/cut":
                n, m = int(q.get("bytes", "100000")), int(q.get("sent", "50000"))
                self.head(200, n)
                self.wfile.write(pattern(m))
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
                return self.note(200, m)
            if path == "/redirect":
                return self.answer(302, b"moved\n", extra={"Location": q.get("to", "/")})
            if path == "/redirect-file":
                return self.answer(302, b"moved\n", extra={"Location": "file:///C:/windows/win.ini"})
            if path == "/wrong-type":
                return self.answer(200, b"\x89PNG\r\n\x1a\n" + pattern(300), "application/json")
            if path == "/text":
                return self.answer(200, q.get("body", "").encode("utf-8"), q.get("type", "text/plain"))
            collection = collection_answer(path, q)
            if collection:
                return self.answer(collection[0], collection[1], collection[2])
            store = store_answer(path)
            if store:
                return self.answer(store[0], store[1], store[2])
            picture = store_picture(path, q)
            if picture:
                return self.answer(200, picture, "image/png")
            return self.serve_file(path)
        except (BrokenPipeError, ConnectionResetError):
            self.note(0, 0)

    def serve_file(self, path):
        root = self.server.root
        full = os.path.realpath(os.path.join(root, path.lstrip("/")))
        if not (full == root or full.startswith(root + os.sep)) or not os.path.isfile(full):
            return self.answer(404, b"not found\n")
        size = os.path.getsize(full)
        ctype = "application/json" if full.endswith(".json") else "application/octet-stream"
        self.head(200, size, ctype)
        sent = 0
        try:
            with open(full, "rb") as f:
                while True:
                    piece = f.read(PIECE)
                    if not piece:
                        break
                    self.wfile.write(piece)
                    sent += len(piece)
        except OSError:
            pass
        self.note(200, sent)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--port-file")
    ap.add_argument("--routes")
    a = ap.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = os.path.realpath(a.root)
    server.routes = {}
    if a.routes:
        with open(a.routes, encoding="utf-8") as f:
            server.routes = json.load(f)
    server.log_file = open(a.log, "a", buffering=1, encoding="utf-8")
    server.log_lock = threading.Lock()
    base = "http://127.0.0.1:%d" % server.server_address[1]
    if a.port_file:
        with open(a.port_file + ".part", "w") as f:
            f.write(base + "\n")
        os.replace(a.port_file + ".part", a.port_file)
    print(base, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
