#!/usr/bin/env python3
"""Lays out what the Steam store's services would answer for a set of games, for serve.py:

    steam_answers.py ROOT ROUTES GAMES_JSON

GAMES_JSON is a list of games, each {"appid": "1001", "name": "Lanternfall", ...} with optional
"genres" (list), "controller" ("full"), "metacritic" (number), "shots" (0 to 6), "search" (names
whose store search lists this app), and "quirk": one of
    "unknown"       the details answer says "success": false
    "long"          an about text of several kilobytes of entities, lists and unclosed tags
    "odd_kinds"     members of the wrong kinds and missing ones
    "asset_hero"    the backdrop is not at the usual address (404) but named by the asset query
    "tiny_cover"    a cover of 1,200 bytes
    "html_cover"    an HTML error page served as the cover
ROUTES gets the JSON answers keyed by path and query (serve.py --routes); the pictures are made
under ROOT with ImageMagick, at the addresses the answers and the usual picture rule give.
"""
import json
import os
import shutil
import subprocess
import sys

STORE = "/store.steampowered.com"
API = "/api.steampowered.com"
CDN = "shared.akamai.steamstatic.com"

ASSET_QUERY = ("input_json=%7B%22ids%22%3A%5B%7B%22appid%22%3A{}%7D%5D%2C%22context%22%3A%7B%22country_code"
               "%22%3A%22US%22%2C%22language%22%3A%22english%22%7D%2C%22data_request%22%3A%7B%22"
               "include_assets%22%3Atrue%7D%7D")


def term(name):
    out = []
    for b in name.encode("utf-8"):
        c = chr(b)
        out.append(c if c.isascii() and c.isalnum() else "%%%02X" % b)
    return "".join(out)


PICTURES = []  # made at the end by one ImageMagick run: a process each is slow on a busy machine
COPIES = []     # (made, copy): the logo and the screenshots are the same picture for every app


def picture(path, size, colours, settings=()):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    PICTURES.append((path, size, colours, settings))


def copy_of(made, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    COPIES.append((made, path))


def make_pictures(root):
    shared = os.path.join(root, "made")
    picture(os.path.join(shared, "logo.png"), "640x360", ("none", "white"), ("-alpha", "on"))
    picture(os.path.join(shared, "shot.jpg"), "1920x1080", ("#0b132b", "#5bc0be"))
    args = ["convert"]
    for path, size, (a, b), settings in PICTURES:
        out = "PNG32:" + path if path.endswith(".png") else path
        args += ["-size", size, "gradient:%s-%s" % (a, b), *settings, "-write", out, "+delete", "+interlace"]
    subprocess.run(args + ["-size", "1x1", "xc:none", "null:"], check=True)
    for made, path in COPIES:
        shutil.copyfile(os.path.join(shared, made), path)
    shutil.rmtree(shared)


PALETTE = ["#1d3557", "#e63946", "#2a9d8f", "#e9c46a", "#6d597a", "#264653", "#f4a261", "#457b9d",
           "#8d99ae", "#bc4749", "#386641", "#ffb703"]

LONG_ABOUT = ("<h2 class=\"bb_tag\">About &amp; more</h2><p>Tom&rsquo;s &ldquo;tale&rdquo; &mdash; "
              "a &#8217;quoted&#x2019; story &hellip; &copy; 2024 &trade;&reg; &bull; &unknown; &#x1F600; "
              "<ul class=\"bb_ul\"><li>Fight<li>Build</li><li>Explore &lt;everything&gt;</ul><br><i>unclosed "
              "<b>bold ") * 30 + "<p>tail without an end"


def details(game, base):
    appid = game["appid"]
    quirk = game.get("quirk", "")
    if quirk == "unknown":
        return {appid: {"success": False}}
    shots = []
    for i in range(game.get("shots", 3)):
        shots.append({"id": i,
                      "path_thumbnail": "https://%s/store_item_assets/steam/apps/%s/ss_%02d.600x338.jpg?t=1700000000"
                                        % (CDN, appid, i),
                      "path_full": "https://%s/store_item_assets/steam/apps/%s/ss_%02d.1920x1080.jpg?t=1700000000"
                                   % (CDN, appid, i)})
    data = {
        "type": "game", "name": game["name"], "steam_appid": int(appid), "required_age": 0, "is_free": False,
        "detailed_description": "<p>Detailed.</p>",
        "about_the_game": LONG_ABOUT if quirk == "long" else
        "<h2 class=\"bb_tag\">%s</h2><p>A game of lanterns &amp; tides.</p><ul class=\"bb_ul\"><li>One</li>"
        "<li>Two</li></ul>" % game["name"],
        "short_description": "%s &ndash; a short &quot;summary&quot; with <b>bold</b> text." % game["name"],
        "supported_languages": "English<strong>*</strong>, French",
        "header_image": "https://%s/store_item_assets/steam/apps/%s/header.jpg" % (CDN, appid),
        "website": None,
        "pc_requirements": {"minimum": "<strong>Minimum:</strong><br><ul><li>OS: Windows 10</li></ul>"},
        "mac_requirements": [], "linux_requirements": [],
        "developers": game.get("developers", ["Lamplight Studio", "Second Team", "Third Team"]),
        "publishers": ["Harbour Games"],
        "price_overview": {"currency": "USD", "initial": 1999, "final": 1999, "discount_percent": 0},
        "platforms": {"windows": True, "mac": False, "linux": False},
        "categories": [{"id": 2, "description": "Single-player"}, {"id": 28, "description": "Full controller support"}],
        "genres": [{"id": str(i + 1), "description": g} for i, g in enumerate(game.get("genres", []))],
        "screenshots": shots,
        "movies": [{"id": 1, "name": "Trailer", "thumbnail": "https://%s/x.jpg" % CDN, "highlight": True}],
        "recommendations": {"total": 4321},
        "release_date": {"coming_soon": False, "date": "14 Mar, 2019"},
        "support_info": {"url": "", "email": "help@example.com"},
        "background": "https://%s/store_item_assets/steam/apps/%s/page_bg_generated_v6b.jpg" % (CDN, appid),
        "content_descriptors": {"ids": [], "notes": None},
    }
    if "controller" in game:
        data["controller_support"] = game["controller"]
    if "metacritic" in game:
        data["metacritic"] = {"score": game["metacritic"], "url": "https://www.metacritic.com/game/x"}
    if quirk == "odd_kinds":
        data["genres"] = "Action"
        data["developers"] = 7
        data["release_date"] = "2019"
        data["metacritic"] = {"score": "high"}
        data["screenshots"] = [{"id": 0}, "not an object", {"path_full": 12}]
        del data["short_description"]
    return {appid: {"success": True, "data": data}}


def main():
    root, routes_path, games_path = sys.argv[1:4]
    with open(games_path, encoding="utf-8") as f:
        games = json.load(f)
    routes = {}
    searches = {}
    for n, game in enumerate(games):
        appid = game["appid"]
        quirk = game.get("quirk", "")
        routes["%s/api/appdetails?appids=%s&l=english" % (STORE, appid)] = {"body": json.dumps(details(game, root))}
        for name in game.get("search", []):
            searches.setdefault(name, []).append({"type": "app", "name": game["name"], "id": int(appid),
                                                  "price": {"currency": "USD", "initial": 999, "final": 999},
                                                  "tiny_image": "https://%s/capsule_231x87.jpg" % CDN,
                                                  "metascore": "", "platforms": {"windows": True},
                                                  "streamingvideo": False})
        if quirk == "unknown":
            continue
        apps = os.path.join(root, CDN, "store_item_assets/steam/apps", appid)
        colours = (PALETTE[n % len(PALETTE)], PALETTE[(n + 5) % len(PALETTE)])
        if quirk == "tiny_cover":
            os.makedirs(apps, exist_ok=True)
            with open(os.path.join(apps, "library_600x900.jpg"), "wb") as f:
                f.write(b"\xff\xd8\xff\xe0" + bytes(1196))
        elif quirk == "html_cover":
            os.makedirs(apps, exist_ok=True)
            with open(os.path.join(apps, "library_600x900.jpg"), "wb") as f:
                f.write(b"<!DOCTYPE html><html><head><title>Error</title></head><body>" + b"<p>Not here.</p>" * 200 +
                        b"</body></html>")
        else:
            picture(os.path.join(apps, "library_600x900.jpg"), "600x900", colours, ("-interlace", "JPEG"))
        hero_dir = apps
        if quirk == "asset_hero":
            hero_dir = os.path.join(apps, "4b1e5cd7f0a3")
            routes["%s/IStoreBrowseService/GetItems/v1?%s" % (API, ASSET_QUERY.format(appid))] = {"body": json.dumps({
                "response": {"store_items": [{"item_type": 0, "id": int(appid), "success": 1, "visible": True,
                                              "name": game["name"], "assets": {
                                                  "asset_url_format": "steam/apps/%s/${FILENAME}?t=1700000000" % appid,
                                                  "main_capsule": "capsule_616x353.jpg",
                                                  "library_capsule": "library_600x900.jpg",
                                                  "library_hero": "4b1e5cd7f0a3/library_hero.jpg",
                                                  "page_background": "page_bg.jpg"}}]}})}
        picture(os.path.join(hero_dir, "library_hero.jpg"), "1920x620", colours)
        copy_of("logo.png", os.path.join(apps, "logo.png"))
        for i in range(game.get("shots", 3)):
            copy_of("shot.jpg", os.path.join(apps, "ss_%02d.1920x1080.jpg" % i))
    for name, items in searches.items():
        routes["%s/api/storesearch/?term=%s&l=english&cc=US" % (STORE, term(name))] = {
            "body": json.dumps({"total": len(items), "items": items})}
    make_pictures(root)
    with open(routes_path + ".part", "w", encoding="utf-8") as f:
        json.dump(routes, f)
    os.replace(routes_path + ".part", routes_path)


if __name__ == "__main__":
    main()
