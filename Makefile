# Entry points of Quelt Setup. Each target installs what it needs first.
#   make run    build the setup medium into dist/ and run the setup under Wine
#   make test   every test: native unit tests, Windows-side tests, end-to-end scenarios, product folders
#   make dist   only build the setup medium into dist/
#   make bench  benchmarks that print figures
#   make prove  the whole suite three times under doubled end-to-end jobs, three at once, beside a CPU hog
JOBS ?= $(shell nproc)
NATIVE := build/native
WIN ?= build/win
DIST ?= dist
# The product folder (product.ini and files/); empty builds the generated sample.
# Both trees are configured with it on every run, so changing it reconfigures.
PRODUCT ?=
PRODUCT_DIR := $(if $(PRODUCT),$(abspath $(PRODUCT)))
# Signing: SIGN_CERT with SIGN_KEY (PEM), or SIGN_CERT alone (PKCS#12);
# SIGN_PASS_FILE holds a password; SIGN_TIMESTAMP_URL a timestamp server.
SIGN_CERT ?=
SIGN_KEY ?=
SIGN_PASS_FILE ?=
SIGN_TIMESTAMP_URL ?=
# What the Windows tree builds: everything, or (for a medium alone) "setup".
WIN_TARGETS ?= all
# The packer that compresses the medium, built optimised and without sanitizers.
PACKER := build/packer

.PHONY: deps precheck native native-tools packer win dist run test unit wintest e2e products bench prove clean

deps:
	@bash scripts/install-deps.sh

# Before anything of the setup is compiled: the signing settings and a vendor's
# product folder (its description and files), read by the native tree's two readers.
precheck: deps
	@[ -f $(NATIVE)/CMakeCache.txt ] || cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Debug -DQUELT_PRODUCT="$(PRODUCT_DIR)" >/dev/null
	@SIGN_CERT="$(SIGN_CERT)" SIGN_KEY="$(SIGN_KEY)" SIGN_PASS_FILE="$(SIGN_PASS_FILE)" \
	    SIGN_TIMESTAMP_URL="$(SIGN_TIMESTAMP_URL)" bash scripts/check-product.sh $(NATIVE) "$(PRODUCT_DIR)"

# The whole native tree (its unit tests take the product's description), and
# only the build tools the Windows tree runs, which no product changes.
NATIVE_TOOLS := quelt_describe quelt_stage quelt_row_checks quelt_sample artwork szdd
native: precheck
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Debug -DQUELT_PRODUCT="$(PRODUCT_DIR)" >/dev/null
	cmake --build $(NATIVE) -j $(JOBS)

native-tools: precheck
	cmake --build $(NATIVE) -j $(JOBS) --target $(NATIVE_TOOLS)

packer: deps
	cmake -S . -B $(PACKER) -DQUELT_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(PACKER) --target szdd -j $(JOBS)

win: native-tools packer
	cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
	    -DQUELT_NATIVE_BIN=$(CURDIR)/$(NATIVE)/bin -DQUELT_PACKER=$(CURDIR)/$(PACKER)/bin/szdd \
	    -DCMAKE_BUILD_TYPE=MinSizeRel -DQUELT_PRODUCT="$(PRODUCT_DIR)" \
	    -DQUELT_SIGN_CERT="$(SIGN_CERT)" -DQUELT_SIGN_KEY="$(SIGN_KEY)" \
	    -DQUELT_SIGN_PASS_FILE="$(SIGN_PASS_FILE)" -DQUELT_SIGN_TIMESTAMP_URL="$(SIGN_TIMESTAMP_URL)" >/dev/null
	cmake --build $(WIN) -j $(JOBS) --target $(WIN_TARGETS)

dist: win
	bash scripts/make-dist.sh $(WIN) $(DIST)

run: dist
	bash scripts/run-setup.sh $(DIST) $(WIN)

unit: native
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

wintest: win
	bash scripts/run-wintests.sh $(WIN)

e2e: dist
	bash tests/e2e/run-all.sh dist

# A vendor's product folder (tests/products/second): the build's refusals, a signed
# build into build/products/ and one installation of it.
products: win
	bash tests/products/run.sh

test: unit wintest e2e products

bench: dist
	bash tools/bench/run-all.sh

# The suite under load: three runs with twice the cores in end-to-end jobs, three side by side, one beside a CPU hog.
prove: deps
	bash scripts/prove-suite.sh

clean:
	rm -rf build dist

# The README's pictures of every page and browser, taken by the headless walk on a drive of fixed
# size and at a fixed copy row, so that every machine takes the same files (mounts: needs root).
.PHONY: pictures
pictures: dist
	QUELT_DRIVER=$(CURDIR)/$(WIN)/tests/e2e/qdrive.exe python3 tests/e2e/walk.py dist --out docs/pages --fixed

# Random walks through the setup (tests/e2e/monkey.py): MONKEY_WALKS walks, MONKEY_JOBS at a time.
MONKEY_WALKS ?= 200
MONKEY_JOBS ?= 7
.PHONY: monkey
monkey: dist
	python3 tests/e2e/monkey.py run --walks $(MONKEY_WALKS) --jobs $(MONKEY_JOBS)
