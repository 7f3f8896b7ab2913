// The members of the lower folders' services that the print layer fills.
#pragma once

void PRTprovideServices();
