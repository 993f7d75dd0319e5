#!/usr/bin/env python3
"""Plays a playable book in headless Chromium: the start paragraph alone, a route of choices to an
ending, then the back button and a reload keep the place. Exit 0 when all holds, 1 otherwise."""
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
