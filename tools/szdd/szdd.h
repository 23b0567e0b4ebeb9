// SZDD compression (mode "A"). Placeholder until the packer lands.
#pragma once
