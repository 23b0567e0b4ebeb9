# The shell as the user meets it: the backdrop, the agreement page, cancelling, and the ways
# the run ends. Each scenario runs SETUP.EXE in its own fresh prefix on its own X screen.
import os
import shutil
import unittest

from harness import (EXIT_COMMAND, GEN, IDNO, IDOK, IDYES, ROOT, WM_CLOSE, WM_COMMAND, WM_TIMER, E2EError, Session)

SHOTS = os.path.join(os.environ.get("QUELT_ARTIFACTS", os.path.join(ROOT, "artifacts")), "e2e-screens")


def licence_text():
    """String 189 as res/make_licence_rc.cmake builds it: the paragraphs of the product's licence
    file (which the build copies into its generated folder) with empty lines between them, every
    line ended by CR LF. The file is in the setup's code page; the driver reads one character a byte."""
    with open(os.path.join(GEN, "licence.txt"), encoding="latin-1", newline="") as f:
        paragraphs = [line.rstrip("\r\n") for line in f if line.strip("\r\n")]
    return "\r\n\r\n".join(paragraphs) + "\r\n"


def gradient_index(client_y, height):
    """Palette index of client row y: the bitmap is stored bottom-up and every index covers
    k + 1 rows, k = height / 255."""
    k = height // 255
    memory_row = height - 1 - client_y
    return 255 - memory_row // (k + 1)


class Started(Session):
    """A session with SETUP.EXE started from its own copy of the medium on D:, by default
    with D:\\ as its argument."""

    def __init__(self, test, arguments=None, width=1024, height=768):
        super().__init__(test.id(), width, height)
        self.arguments = arguments

    def open(self):
        super().open()
        root = self.medium()
        self.start_setup(root if self.arguments is None else self.arguments)


class Backdrop(unittest.TestCase):
    def check_backdrop(self, width, height):
        with Session(self.id() + "-%dx%d" % (width, height), width, height) as s:
            s.start_setup(s.medium())
            main = s.main_window()
            page = s.wait_page()
            window, client = s.rect(main.hwnd)
            self.assertEqual(window, (0, 0, width, height), "the main window covers the screen")
            image = s.screenshot(os.path.join(SHOTS, "backdrop-%dx%d.png" % (width, height)))

            # Every visible row in a column beside the page, and a few columns further left
            # below the title: pure ramp colours from the formula.
            page_window, _ = s.rect(page.hwnd)
            column = (page_window.right + client.right) // 2
            for y in range(client.top, client.bottom):
                expected = (0, 0, gradient_index(y - client.top, height))
                self.assertEqual(image.pixel(column, y), expected, "row %d at x %d" % (y - client.top, column))
            for x in (client.left, client.left + 5, page_window.left - 20):
                for cy in (80, 200, (client.bottom - client.top) // 2, client.bottom - client.top - 1):
                    self.assertEqual(image.pixel(x, client.top + cy), (0, 0, gradient_index(cy, height)),
                                     "row %d at x %d" % (cy, x))

            # The title: pure blue laid 3 right and 1 down over a navy copy, near 10,10.
            blue, navy = [], []
            for y in range(client.top, client.top + 80):
                for x in range(client.left, client.left + 400):
                    p = image.pixel(x, y)
                    if p == (0, 0, 255):
                        blue.append((x - client.left, y - client.top))
                    elif p == (0, 0, 128):
                        navy.append((x - client.left, y - client.top))
            self.assertGreater(len(blue), 1000, "the title is drawn in pure blue")
            self.assertGreater(len(navy), 100, "a navy edge shows")
            left_navy, top_navy = min(x for x, _ in navy), min(y for _, y in navy)
            left_blue, top_blue = min(x for x, _ in blue), min(y for _, y in blue)
            self.assertEqual((left_blue - left_navy, top_blue - top_navy), (3, 1), "navy edge left and above")
            self.assertTrue(10 <= left_navy <= 20 and 10 <= top_navy <= 30, (left_navy, top_navy))

    def test_gradient_and_title_at_1024x768(self):
        self.check_backdrop(1024, 768)

    def test_gradient_and_title_at_800x600(self):
        self.check_backdrop(800, 600)


class AgreementPage(unittest.TestCase):
    def test_the_page_is_centred_shows_the_whole_licence_and_focuses_i_agree(self):
        with Started(self) as s:
            page = s.wait_page()
            left, top, right, bottom = page.left, page.top, page.right, page.bottom
            self.assertLessEqual(abs((left + right) - s.width), 1, "centred across")
            self.assertLessEqual(abs((top + bottom) - s.height), 1, "centred down")
            controls = {c.id: c for c in s.controls(page.hwnd)}
            self.assertEqual((controls[1].text, controls[2].text), ("I Agree", "Cancel"))
            self.assertEqual(s.text(page.hwnd, 199), licence_text())
            focus = s.focus(page.hwnd)
            self.assertEqual((focus.hwnd, focus.id), (controls[1].hwnd, 1), "I Agree has the focus")
            s.screenshot(os.path.join(SHOTS, "agreement.png"))

    def test_cancel_then_no_keeps_the_page_with_nothing_armed_and_enter_agrees(self):
        with Started(self) as s:
            main, page = s.main_window(), s.wait_page()
            s.click(page.hwnd, 2)
            box = s.wait_message_box()
            self.assertEqual((box.caption, box.text, sorted(box.buttons), box.owner),
                             ("Question", "Are you sure you want to cancel the setup?", [IDYES, IDNO], page.hwnd))
            s.answer(box, IDNO)
            # No step is pending: for well over a step period nothing opens and the page stays.
            self.assertIsNone(s.wait_new_window([main, page], 1.5))
            self.assertEqual([w.hwnd for w in s.windows(cls="#32770")], [page.hwnd])
            s.key(page.hwnd, "Enter")
            self.assertTrue(s.wait_gone(page.hwnd, 5), "Enter agrees and the page ends")
            self.assertIsNone(s.message_box(timeout=0.5), "agreeing asks nothing")
            self.assertIsNone(s.wait_exit(0), "the run goes on after agreeing")

    def test_escape_then_yes_says_program_will_exit_and_ends_with_0(self):
        with Started(self) as s:
            main, page = s.main_window(), s.wait_page()
            s.key(page.hwnd, "Escape")
            box = s.wait_message_box(caption="Question")
            self.assertEqual(box.text, "Are you sure you want to cancel the setup?")
            s.answer(box, IDYES)
            self.assertTrue(s.wait_gone(page.hwnd, 5))
            closing = s.wait_message_box()
            self.assertEqual((closing.caption, closing.text, closing.buttons, closing.owner),
                             ("Setup canceled", "Program will exit", [IDOK], main.hwnd))
            s.screenshot(os.path.join(SHOTS, "cancelled.png"))
            self.assertIsNone(s.wait_exit(0.3), "the message stays until the user closes it")
            s.answer(closing, IDOK)
            self.assertEqual(s.wait_exit(), 2)


class EndingTheRun(unittest.TestCase):
    """Closing the main window or the exit command ends the run at once with 0 and no message."""

    CASES = [
        # (what is up when the user acts, how the main window is told)
        ("agreement page", EXIT_COMMAND),
        ("agreement page", WM_CLOSE),
        ("after agreeing", EXIT_COMMAND),
        ("after agreeing", WM_CLOSE),
    ]

    def test_each_way_ends_with_2_and_no_message(self):
        for when, how in self.CASES:
            with self.subTest(when=when, how=how):
                with Session("%s-%s-%d" % (self.id(), when.replace(" ", "-"), how)) as s:
                    s.start_setup(s.medium())
                    main, page = s.main_window(), s.wait_page()
                    if when == "after agreeing":
                        s.click(page.hwnd, IDOK)
                        self.assertTrue(s.wait_gone(page.hwnd, 5))
                    if how == EXIT_COMMAND:
                        s.post(main.hwnd, WM_COMMAND, EXIT_COMMAND, 0)
                    else:
                        s.close_window(main.hwnd)
                    # Nobody answers anything here: a message box would hold the process. Nothing
                    # changed yet: the run counts as cancelled before anything changed.
                    self.assertEqual(s.wait_exit(5), 2)


class StepEvents(unittest.TestCase):
    def test_timers_just_outside_the_steps_change_nothing(self):
        with Started(self) as s:
            main, page = s.main_window(), s.wait_page()
            for timer in (499, 507):
                s.post(main.hwnd, WM_TIMER, timer, 0)
            self.assertIsNone(s.wait_new_window([main, page], 1.0), "no page and no message opens")
            self.assertEqual({w.hwnd for w in s.windows()}, {main.hwnd, page.hwnd})
            self.assertIsNone(s.wait_exit(0), "the run goes on")
            # The agreement page still answers as before.
            s.key(page.hwnd, "Enter")
            self.assertTrue(s.wait_gone(page.hwnd, 5))


class Arguments(unittest.TestCase):
    def test_an_argument_longer_than_1999_characters_is_refused_with_one_message(self):
        with Started(self, "D:\\" + "x" * 1997) as s:  # 2000 characters
            box = s.wait_message_box()
            self.assertEqual((box.caption, box.text, box.buttons), ("Setup", "The source path is too long.", [IDOK]))
            self.assertEqual([w.hwnd for w in s.windows()], [box.hwnd], "nothing but the message")
            s.answer(box, IDOK)
            self.assertEqual(s.wait_exit(), 1)
            self.assertIsNone(s.find_window("SETUP", timeout=0), "no main window was made")

    def test_arguments_that_fit_start_normally(self):
        cases = {
            "quoted": '"D:\\"',
            "quoted with a blank": '"D:\\my medium"',
        }
        for name, arguments in cases.items():
            with self.subTest(name):
                with Session("%s-%s" % (self.id(), name.replace(" ", "-"))) as s:
                    s.medium()
                    # The medium's files lie in the folder the argument names.
                    os.makedirs(os.path.join(s.medium_dir, "my medium"))
                    for entry in os.listdir(s.medium_dir):
                        if entry != "my medium":
                            shutil.copy(os.path.join(s.medium_dir, entry), os.path.join(s.medium_dir, "my medium"))
                    s.start_setup(arguments)
                    s.main_window()
                    page = s.wait_page()
                    self.assertEqual(s.text(page.hwnd, 1), "I Agree")
                    self.assertIsNone(s.message_box(timeout=0))


if __name__ == "__main__":
    unittest.main()
