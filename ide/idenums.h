// Named numbers of the design environment's layer: commands, texts and errors.
#pragma once
