#!/usr/bin/env python3
"""Plays a playable book in headless Chromium: the start paragraph alone, a route of choices to an
ending, then the back button and a reload keep the place. With the route "game" and a second page,
plays the game of the test's small marked book instead: the sheet, the choice the brass key
unlocks, a reload, Restart; and on the second page the locked choice hidden.
Exit 0 when all holds, 1 otherwise."""
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


def shown(driver):
    return [s.get_attribute("id") for s in driver.find_elements(By.CSS_SELECTOR, "section.paragraph")
            if s.is_displayed()]


def expect(what, got, want):
    if got != want:
        print(f"{what}: shown {got}, expected {want}")
        sys.exit(1)


def fail(what):
    print(what)
    sys.exit(1)


def sheet(driver, kind):
    return [li.text for li in driver.find_elements(By.CSS_SELECTOR, f"#sheet-{kind} li")]


def choice(driver, n):
    return driver.find_element(By.CSS_SELECTOR, f'section.paragraph.current a[data-to="{n}"]')


def locked(link):
    return "locked" in link.get_attribute("class").split() and \
        link.get_attribute("aria-disabled") == "true"


def game(driver, page, hidden_page):
    driver.get("file://" + page)
    expect("at the start", shown(driver), ["p1"])
    expect("scores at the start", sheet(driver, "scores"), ["stamina: 20", "gold: 5"])
    expect("items at the start", sheet(driver, "items"), ["\u2014"])
    # Without the key the door stays shut: its choice is disabled and leads nowhere.
    choice(driver, 3).click()
    expect("at the door", shown(driver), ["p3"])
    expect("stamina at the door", sheet(driver, "scores"), ["stamina: 18", "gold: 5"])
    door = choice(driver, 4)
    if not locked(door) or locked(choice(driver, 1)):
        fail("without the key the door's choice is not the one disabled")
    door.click()
    expect("after choosing the locked door", shown(driver), ["p3"])
    # The shed gives the key and the codeword; back at the door, it opens.
    choice(driver, 1).click()
    choice(driver, 2).click()
    expect("items in the shed", sheet(driver, "items"), ["brass key"])
    expect("codewords in the shed", sheet(driver, "codewords"), ["Crimson"])
    choice(driver, 1).click()
    choice(driver, 3).click()
    if locked(choice(driver, 4)):
        fail("with the key the door's choice is still disabled")
    driver.refresh()
    expect("after a reload", shown(driver), ["p3"])
    expect("items after a reload", sheet(driver, "items"), ["brass key"])
    if locked(choice(driver, 4)):
        fail("a reload disabled the door's choice again")
    choice(driver, 4).click()
    expect("through the door", shown(driver), ["p4"])
    source = driver.page_source
    for mark in ("@+", "@*", "@?", "@stamina", "key@"):
        if mark in source:
            fail("a mark is shown: " + mark)
    driver.find_element(By.ID, "restart").click()
    expect("after restart", shown(driver), ["p1"])
    expect("items after restart", sheet(driver, "items"), ["\u2014"])
    # The same book asking for locked choices to be hidden.
    driver.get("file://" + hidden_page)
    choice(driver, 3).click()
    if choice(driver, 4).is_displayed() or not choice(driver, 1).is_displayed():
        fail("the locked choice is not the one hidden")


def main():
    page, chromium, chromedriver, profile, route = sys.argv[1:6]
    route = route.split(",")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run",
                "--user-data-dir=" + profile):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service(executable_path=chromedriver), options=options)
    try:
        if route == ["game"]:
            game(driver, page, sys.argv[6])
            print("OK")
            return
        driver.get("file://" + page)
        expect("at the start", shown(driver), ["p" + route[0]])
        for n in route[1:]:
            current = driver.find_element(By.CSS_SELECTOR, "section.paragraph.current")
            current.find_element(By.CSS_SELECTOR, f'a[data-to="{n}"]').click()
            expect("after choosing " + n, shown(driver), ["p" + n])
        mark = driver.find_element(By.CSS_SELECTOR, "section.current .ending-mark")
        if not mark.is_displayed():
            print("the ending is not marked")
            sys.exit(1)
        driver.find_element(By.ID, "back").click()
        expect("after back", shown(driver), ["p" + route[-2]])
        driver.refresh()
        expect("after a reload", shown(driver), ["p" + route[-2]])
        driver.find_element(By.ID, "restart").click()
        expect("after restart", shown(driver), ["p" + route[0]])
    finally:
        driver.quit()
    print("OK")


main()
